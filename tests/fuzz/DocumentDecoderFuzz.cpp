// The loader's streaming decoder on any file cut into pieces of any sizes: the text it gives, fed again from
// the start when it asks, and the break style and encoding it learns are those of the whole-buffer decoding.
//
// Input: one byte saying how many piece sizes follow (up to 15), those sizes (each byte plus one), then the
// file. The pieces cycle through the sizes; with none, the file goes in one piece.
#include "FuzzCheck.h"

#include "platform/editor/DocumentText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TCut {
  std::vector<std::size_t> Sizes;
  std::string_view File;
};

TCut ReadCut(const std::uint8_t* data, std::size_t size) {
  TCut cut;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty())
    return cut;
  const std::size_t count = std::min<std::size_t>(static_cast<std::uint8_t>(input[0]) % 16, input.size() - 1);
  for (std::size_t index = 1; index <= count; ++index)
    cut.Sizes.push_back(static_cast<std::uint8_t>(input[index]) + 1u);
  cut.File = input.substr(count + 1);
  return cut;
}

// One pass over the file as the loader makes it; false when the decoder asked for the file again.
bool Pass(const TCut& cut, TDocumentDecoder& decoder, std::string& text) {
  decoder.Restart();
  text.clear();
  const TDocumentDecoder::TSink sink = [&](std::string_view bytes) { text.append(bytes); };
  std::size_t offset = 0;
  for (std::size_t index = 0; offset < cut.File.size(); ++index) {
    const std::size_t length = cut.Sizes.empty() ? cut.File.size() : cut.Sizes[index % cut.Sizes.size()];
    if (!decoder.Feed(cut.File.substr(offset, length), sink))
      return false;
    offset += length;
  }
  decoder.Finish(sink);
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TCut cut = ReadCut(data, size);
  TDocumentDecoder decoder;
  std::string text;
  int passes = 1;
  while (!Pass(cut, decoder, text)) {
    ++passes;
    Require(passes <= 2, "a file is fed again at most once: the loader would otherwise read it for ever");
  }
  const TDocumentText whole = DecodeDocument(std::string(cut.File));
  Require(decoder.LineBreak() == whole.LineBreak, "the pieces teach the break style the whole file shows");
  Require(text == whole.Text, "the pieces decode to the text the whole file decodes to");
  Require(decoder.Encoding() == whole.Encoding, "the pieces show the encoding the whole file shows");
  return 0;
}
