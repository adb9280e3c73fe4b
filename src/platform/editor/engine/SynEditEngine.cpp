/*
 * Puts a QScintilla view behind the engine's own calls: most methods send one Scintilla message
 * through the view's SendScintilla, with positions turned into the unsigned first parameter by U
 * and colours packed by Packed. Edit, update, style, margin and choice notices reach callers
 * through connections to the view's signals, and OnEdits and AskDoneNotices choose which
 * modification notices are sent. TEngineDocument builds a document apart from the view through the
 * loader interface, and ShowDocument swaps it in, with TDocumentSettings carrying the per-document
 * settings across. TQuietNotices brackets internal edits that no listener may see.
 */
#include "platform/editor/engine/SynEditEngine.h"

#include "platform/editor/QtGraphics.h"
#include "platform/editor/engine/SynEditView.h"

#include <QFont>
#include <QImage>
#include <QScrollBar>

#include <array>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

// The editing engine's interface for building a document away from the view (SCI_CREATELOADER), declared
// under the engine's own name and layout; QScintilla does not install its declaration. It is implemented
// inside the engine only, so it must not be local to this file: the compiler would then take every call for a
// call of a pure method. The same name keeps the sanitizer's check of the object's dynamic type satisfied.
class ILoader {
public:
  // Called only by TEngineDocument's destructor, for a loader that was never converted to a
  // document.
  virtual int Release() = 0;
  // A nonzero result means the data could not be added; TEngineDocument::Add turns it into
  // bad_alloc.
  virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
  // Hands back the document pointer that ShowDocument passes to SCI_SETDOCPOINTER; Take drops the
  // loader pointer before this call, so Release is never called on it afterwards.
  virtual void* ConvertToDocument() = 0;

protected:
  // Protected and non-virtual: the object is never deleted through this interface, only ended by
  // Release or ConvertToDocument.
  ~ILoader() = default;
};

namespace {

using Sci = QsciScintillaBase;

// OnEdits always asks for these notices.
constexpr unsigned long kBeforeEditNotices = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
// Asked for only while AskDoneNotices(true) is in force.
constexpr unsigned long kDoneEditNotices = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT;
// The margin number SetFoldMargin gives the fold tree.
constexpr int kFoldMargin = 2;

// Indexed by TEngineCommand: Run turns the enum value straight into an index, so the entries must
// keep the enum's order.
constexpr auto kCommands = std::to_array<unsigned int>({
    Sci::SCI_CHARLEFT,
    Sci::SCI_CHARLEFTEXTEND,
    Sci::SCI_CHARLEFTRECTEXTEND,
    Sci::SCI_CHARRIGHT,
    Sci::SCI_CHARRIGHTEXTEND,
    Sci::SCI_CHARRIGHTRECTEXTEND,
    Sci::SCI_LINEUP,
    Sci::SCI_LINEUPEXTEND,
    Sci::SCI_LINEUPRECTEXTEND,
    Sci::SCI_LINEDOWN,
    Sci::SCI_LINEDOWNEXTEND,
    Sci::SCI_LINEDOWNRECTEXTEND,
    Sci::SCI_WORDLEFT,
    Sci::SCI_WORDLEFTEXTEND,
    Sci::SCI_WORDRIGHT,
    Sci::SCI_WORDRIGHTEXTEND,
    Sci::SCI_LINESCROLLUP,
    Sci::SCI_LINESCROLLDOWN,
    Sci::SCI_HOME,
    Sci::SCI_HOMEEXTEND,
    Sci::SCI_HOMERECTEXTEND,
    Sci::SCI_LINEEND,
    Sci::SCI_LINEENDEXTEND,
    Sci::SCI_LINEENDRECTEXTEND,
    Sci::SCI_DOCUMENTSTART,
    Sci::SCI_DOCUMENTSTARTEXTEND,
    Sci::SCI_DOCUMENTEND,
    Sci::SCI_DOCUMENTENDEXTEND,
    Sci::SCI_PAGEUP,
    Sci::SCI_PAGEUPEXTEND,
    Sci::SCI_PAGEUPRECTEXTEND,
    Sci::SCI_PAGEDOWN,
    Sci::SCI_PAGEDOWNEXTEND,
    Sci::SCI_PAGEDOWNRECTEXTEND,
    Sci::SCI_CLEAR,
    Sci::SCI_DELETEBACK,
    Sci::SCI_DELWORDLEFT,
    Sci::SCI_DELWORDRIGHTEND,
    Sci::SCI_LINEDELETE,
    Sci::SCI_DELLINERIGHT,
    Sci::SCI_NEWLINE,
    Sci::SCI_COPY,
    Sci::SCI_CUT,
    Sci::SCI_PASTE,
});
// Fails the build when the enum and this table differ in size, as long as Paste stays the enum's
// last command.
static_assert(std::size(kCommands) == static_cast<size_t>(TEngineCommand::Paste) + 1);

// Turns a signed position or count into the message's unsigned first parameter; a negative value
// wraps round and is not clamped.
unsigned long U(long value) {
  return static_cast<unsigned long>(value);
}

// Packs a colour the way Scintilla reads it: red in the low byte, then green, then blue, with
// alpha dropped. Red 0x12, green 0x34, blue 0x56 gives 0x563412.
long Packed(TColor color) {
  const QColor qcolor = ToQColor(color);
  return qcolor.red() | qcolor.green() << 8 | qcolor.blue() << 16;
}

// Empty, and any value outside the enum, fall through to SC_MARK_EMPTY.
int MarkerSymbol(TMarkerShape shape) {
  switch (shape) {
  case TMarkerShape::Circle:
    return Sci::SC_MARK_CIRCLE;
  case TMarkerShape::Rectangle:
    return Sci::SC_MARK_FULLRECT;
  case TMarkerShape::RoundRectangle:
    return Sci::SC_MARK_ROUNDRECT;
  case TMarkerShape::RightArrow:
    return Sci::SC_MARK_ARROW;
  case TMarkerShape::Empty:
    break;
  }
  return Sci::SC_MARK_EMPTY;
}

// Box, and any value outside the enum, give INDIC_BOX.
int IndicatorKind(TIndicatorStyle style) {
  switch (style) {
  case TIndicatorStyle::WavyUnderline:
    return Sci::INDIC_SQUIGGLE;
  case TIndicatorStyle::StrikeOut:
    return Sci::INDIC_STRIKE;
  case TIndicatorStyle::Box:
    break;
  }
  return Sci::INDIC_BOX;
}

// CrLf, and any value outside the enum, give SC_EOL_CRLF.
int EolMode(TLineBreak lineBreak) {
  switch (lineBreak) {
  case TLineBreak::Lf:
    return Sci::SC_EOL_LF;
  case TLineBreak::Cr:
    return Sci::SC_EOL_CR;
  case TLineBreak::CrLf:
    break;
  }
  return Sci::SC_EOL_CRLF;
}

// The settings the editing engine keeps with each document rather than with the view.
class TDocumentSettings {
public:
  // Reads each number with the get message of its pair, in kNumbers order, so FNumbers[i] belongs
  // to kNumbers[i] when Apply sends them back. The three character classes are read as text.
  explicit TDocumentSettings(const TSynEditView& view) : FView(view) {
    for (const auto& [get, set] : kNumbers)
      FNumbers.push_back(FView.SendScintilla(get));
    FWordChars = Text(Sci::SCI_GETWORDCHARS);
    FWhitespaceChars = Text(Sci::SCI_GETWHITESPACECHARS);
    FPunctuationChars = Text(Sci::SCI_GETPUNCTUATIONCHARS);
  }

  // Gives the document now shown the settings of the one shown before.
  void Apply() const {
    // Sends each stored number back with the set message of its pair.
    for (size_t index = 0; index < std::size(kNumbers); ++index)
      FView.SendScintilla(kNumbers[index].second, U(FNumbers[index]));
    // Word characters first: setting them resets the other two classes.
    FView.SendScintilla(Sci::SCI_SETWORDCHARS, 0UL, FWordChars.c_str());
    FView.SendScintilla(Sci::SCI_SETWHITESPACECHARS, 0UL, FWhitespaceChars.c_str());
    FView.SendScintilla(Sci::SCI_SETPUNCTUATIONCHARS, 0UL, FPunctuationChars.c_str());
  }

private:
  // Get and set messages in pairs; a setting added here is read by the constructor and written by
  // Apply with no other change.
  static constexpr std::pair<unsigned int, unsigned int> kNumbers[] = {
      {Sci::SCI_GETCODEPAGE, Sci::SCI_SETCODEPAGE},
      {Sci::SCI_GETEOLMODE, Sci::SCI_SETEOLMODE},
      {Sci::SCI_GETTABWIDTH, Sci::SCI_SETTABWIDTH},
      {Sci::SCI_GETINDENT, Sci::SCI_SETINDENT},
      {Sci::SCI_GETUSETABS, Sci::SCI_SETUSETABS},
      {Sci::SCI_GETTABINDENTS, Sci::SCI_SETTABINDENTS},
      {Sci::SCI_GETBACKSPACEUNINDENTS, Sci::SCI_SETBACKSPACEUNINDENTS},
      {Sci::SCI_GETLINEENDTYPESALLOWED, Sci::SCI_SETLINEENDTYPESALLOWED},
      {Sci::SCI_GETREADONLY, Sci::SCI_SETREADONLY},
  };

  // Two calls: with a null buffer the message returns the length, then the second call fills a
  // string of that size.
  std::string Text(unsigned int message) const {
    std::string text(static_cast<size_t>(FView.SendScintilla(message, 0UL, static_cast<char*>(nullptr))),
                     '\0');
    FView.SendScintilla(message, 0UL, text.data());
    return text;
  }

  // Held by reference, so the settings must not outlive the view.
  const TSynEditView& FView;
  std::vector<long> FNumbers;
  std::string FWordChars;
  std::string FWhitespaceChars;
  std::string FPunctuationChars;
};

// No modification notices while it lives.
class TQuietNotices {
public:
  // Saves the current modification mask, then sets it to zero. The destructor puts the saved mask
  // back, so nested brackets restore in reverse order and the outermost brings back the original
  // mask.
  explicit TQuietNotices(TSynEditView& view)
      : FView(view), FMask(view.SendScintilla(Sci::SCI_GETMODEVENTMASK)) {
    FView.SendScintilla(Sci::SCI_SETMODEVENTMASK, 0L);
  }
  TQuietNotices(const TQuietNotices&) = delete;
  TQuietNotices& operator=(const TQuietNotices&) = delete;
  ~TQuietNotices() { FView.SendScintilla(Sci::SCI_SETMODEVENTMASK, U(FMask)); }

private:
  TSynEditView& FView;
  long FMask;
};

// UTF-16 for Utf16 and UTF-32 for any other value.
long IndexKind(TSynEditEngine::TCharacterIndex index) {
  return index == TSynEditEngine::TCharacterIndex::Utf16 ? Sci::SC_LINECHARACTERINDEX_UTF16
                                                         : Sci::SC_LINECHARACTERINDEX_UTF32;
}

} // namespace

QWidget* TSynEditEngine::Viewport() const {
  return FView.viewport();
}

QScrollBar* TSynEditEngine::VerticalScrollBar() const {
  return FView.verticalScrollBar();
}

QScrollBar* TSynEditEngine::HorizontalScrollBar() const {
  return FView.horizontalScrollBar();
}

// Counted in bytes, like every position the engine hands out.
long TSynEditEngine::Length() const {
  return FView.SendScintilla(Sci::SCI_GETLENGTH);
}

long TSynEditEngine::LineCount() const {
  return FView.SendScintilla(Sci::SCI_GETLINECOUNT);
}

long TSynEditEngine::LineOf(long position) const {
  return FView.SendScintilla(Sci::SCI_LINEFROMPOSITION, U(position));
}

long TSynEditEngine::LineStart(long line) const {
  return FView.SendScintilla(Sci::SCI_POSITIONFROMLINE, U(line));
}

// The position before the line's line-break characters, not the start of the next line.
long TSynEditEngine::LineEnd(long line) const {
  return FView.SendScintilla(Sci::SCI_GETLINEENDPOSITION, U(line));
}

// Empty for an empty or reversed range and when the engine returns no pointer. The view points
// into the engine's own buffer, so it holds only until the text next changes.
std::string_view TSynEditEngine::Range(long start, long end) const {
  if (end <= start)
    return {};
  // A range pointer moves the buffer's gap out of the range at most; asking for a NUL-terminated copy of the
  // whole text would make the buffer grow and copy everything.
  const auto* text =
      reinterpret_cast<const char*>(FView.SendScintilla(Sci::SCI_GETRANGEPOINTER, U(start), end - start));
  // The length comes from the range asked for, not from a NUL, so NULs inside the range are kept.
  return text == nullptr ? std::string_view() : std::string_view(text, static_cast<size_t>(end - start));
}

char TSynEditEngine::CharAt(long position) const {
  return static_cast<char>(FView.SendScintilla(Sci::SCI_GETCHARAT, U(position)));
}

// Counts columns, with each tab widened to the tab width, not bytes.
long TSynEditEngine::Column(long position) const {
  return FView.SendScintilla(Sci::SCI_GETCOLUMN, U(position));
}

// The reverse of Column: the position at `column` in `line`, stopping at the line end when the
// line is shorter.
long TSynEditEngine::FindColumn(long line, long column) const {
  return FView.SendScintilla(Sci::SCI_FINDCOLUMN, U(line), column);
}

long TSynEditEngine::LineIndentPosition(long line) const {
  return FView.SendScintilla(Sci::SCI_GETLINEINDENTPOSITION, U(line));
}

long TSynEditEngine::LineIndentation(long line) const {
  return FView.SendScintilla(Sci::SCI_GETLINEINDENTATION, U(line));
}

// Steps whole characters, not bytes, so in UTF-8 text it never lands inside a multi-byte
// character.
long TSynEditEngine::PositionRelative(long position, long characters) const {
  return FView.SendScintilla(Sci::SCI_POSITIONRELATIVE, U(position), characters);
}

long TSynEditEngine::CountCharacters(long start, long end) const {
  return FView.SendScintilla(Sci::SCI_COUNTCHARACTERS, U(start), end);
}

// The engine counts allocations, so each Allocate needs a matching Release before the index goes
// away.
void TSynEditEngine::AllocateCharacterIndex(TCharacterIndex index) {
  FView.SendScintilla(Sci::SCI_ALLOCATELINECHARACTERINDEX, U(IndexKind(index)));
}

void TSynEditEngine::ReleaseCharacterIndex(TCharacterIndex index) {
  FView.SendScintilla(Sci::SCI_RELEASELINECHARACTERINDEX, U(IndexKind(index)));
}

// The index of the line's first character counted in the given unit; the index of that kind must
// be allocated.
long TSynEditEngine::LineCharacterIndex(long line, TCharacterIndex index) const {
  return FView.SendScintilla(Sci::SCI_INDEXPOSITIONFROMLINE, U(line), IndexKind(index));
}

long TSynEditEngine::LineOfCharacterIndex(long at, TCharacterIndex index) const {
  return FView.SendScintilla(Sci::SCI_LINEFROMINDEXPOSITION, U(at), IndexKind(index));
}

// Steps in UTF-16 code units, so a character outside the Basic Multilingual Plane counts as two.
long TSynEditEngine::PositionRelativeUtf16(long position, long units) const {
  return FView.SendScintilla(Sci::SCI_POSITIONRELATIVECODEUNITS, U(position), units);
}

long TSynEditEngine::CountUtf16(long start, long end) const {
  return FView.SendScintilla(Sci::SCI_COUNTCODEUNITS, U(start), end);
}

// Returns -1 when no matching brace is found.
long TSynEditEngine::BraceMatch(long position) const {
  return FView.SendScintilla(Sci::SCI_BRACEMATCH, U(position), 0L);
}

// With the second parameter 1, the end of the run of word characters at `position`.
long TSynEditEngine::WordEnd(long position) const {
  return FView.SendScintilla(Sci::SCI_WORDENDPOSITION, U(position), 1L);
}

long TSynEditEngine::Caret() const {
  return FView.SendScintilla(Sci::SCI_GETCURRENTPOS);
}

long TSynEditEngine::Anchor() const {
  return FView.SendScintilla(Sci::SCI_GETANCHOR);
}

// The anchor is passed first and the caret second; the view scrolls to the caret.
void TSynEditEngine::SetSelection(long anchor, long caret) {
  FView.SendScintilla(Sci::SCI_SETSEL, U(anchor), caret);
}

// Moves only the caret, so the selection grows or shrinks toward it while the anchor stays.
void TSynEditEngine::SetCaret(long position) {
  FView.SendScintilla(Sci::SCI_SETCURRENTPOS, U(position));
}

void TSynEditEngine::SetAnchor(long position) {
  FView.SendScintilla(Sci::SCI_SETANCHOR, U(position));
}

// Caret and anchor both go to `position`, and every other selection is dropped.
void TSynEditEngine::SetEmptySelection(long position) {
  FView.SendScintilla(Sci::SCI_SETEMPTYSELECTION, U(position));
}

// Also scrolls the position into view.
void TSynEditEngine::GoTo(long position) {
  FView.SendScintilla(Sci::SCI_GOTOPOS, U(position));
}

// Stores the caret's present x position as the one line-up and line-down moves aim for.
void TSynEditEngine::ChooseCaretX() {
  FView.SendScintilla(Sci::SCI_CHOOSECARETX);
}

void TSynEditEngine::ScrollCaret() {
  FView.SendScintilla(Sci::SCI_SCROLLCARET);
}

// The end goes in as the secondary position and the start as the primary, so the start is the one
// kept in view when the whole range does not fit.
void TSynEditEngine::ScrollRange(long start, long end) {
  FView.SendScintilla(Sci::SCI_SCROLLRANGE, U(end), start);
}

long TSynEditEngine::SelectionStart() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONSTART);
}

long TSynEditEngine::SelectionEnd() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONEND);
}

bool TSynEditEngine::HasSelection() const {
  return FView.hasSelectedText();
}

// Goes through Qt's QString and back to UTF-8 bytes, so unlike Range it copies.
std::string TSynEditEngine::SelectedText() const {
  const QByteArray utf8 = FView.selectedText().toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// True only when every selection is empty.
bool TSynEditEngine::SelectionEmpty() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONEMPTY) != 0;
}

bool TSynEditEngine::SingleSelection() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONS) == 1;
}

bool TSynEditEngine::SinglePlainSelection() const {
  return SingleSelection() && !Rectangular();
}

bool TSynEditEngine::Rectangular() const {
  return FView.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE) != 0;
}

long TSynEditEngine::RectangularCaret() const {
  return FView.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONCARET);
}

long TSynEditEngine::RectangularAnchor() const {
  return FView.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHOR);
}

// Of selection number 0, like the three setters that follow.
long TSynEditEngine::CaretVirtualSpace() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
}

long TSynEditEngine::AnchorVirtualSpace() const {
  return FView.SendScintilla(Sci::SCI_GETSELECTIONNANCHORVIRTUALSPACE, 0UL);
}

void TSynEditEngine::SetCaretVirtualSpace(long columns) {
  FView.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, columns);
}

void TSynEditEngine::SetAnchorVirtualSpace(long columns) {
  FView.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, columns);
}

void TSynEditEngine::SetMainCaret(long position) {
  FView.SendScintilla(Sci::SCI_SETSELECTIONNCARET, 0UL, position);
}

void TSynEditEngine::SetMainAnchor(long position) {
  FView.SendScintilla(Sci::SCI_SETSELECTIONNANCHOR, 0UL, position);
}

// Replaces start to end, then returns the target end, which the replacement moves to the end of
// the new text. Replacing 3 to 7 with "ab" returns 5.
long TSynEditEngine::Replace(long start, long end, std::string_view utf8) {
  FView.SendScintilla(Sci::SCI_SETTARGETRANGE, U(start), end);
  // The engine wants a text even when it is empty.
  FView.SendScintilla(Sci::SCI_REPLACETARGET, U(static_cast<long>(utf8.size())),
                      utf8.empty() ? "" : utf8.data());
  return FView.SendScintilla(Sci::SCI_GETTARGETEND);
}

// Replaces from the selection's start to its end, then leaves the caret, with nothing selected,
// after the new text and scrolls it into view.
void TSynEditEngine::ReplaceSelection(std::string_view utf8) {
  const long end = Replace(SelectionStart(), SelectionEnd(), utf8);
  SetEmptySelection(end);
  ScrollCaret();
}

// The copy gives the text a closing NUL, which SCI_INSERTTEXT reads as the end of the text, so a
// NUL inside `utf8` ends the insertion there.
void TSynEditEngine::Insert(long position, std::string_view utf8) {
  const std::string text(utf8);
  FView.SendScintilla(Sci::SCI_INSERTTEXT, U(position), text.c_str());
}

void TSynEditEngine::Delete(long position, long length) {
  FView.SendScintilla(Sci::SCI_DELETERANGE, U(position), length);
}

// Looks up the message in kCommands by the enum's value.
void TSynEditEngine::Run(TEngineCommand command) {
  FView.SendScintilla(kCommands[static_cast<size_t>(command)]);
}

// Pair with EndUndoAction: changes between them undo as one step.
void TSynEditEngine::BeginUndoAction() {
  FView.SendScintilla(Sci::SCI_BEGINUNDOACTION);
}

void TSynEditEngine::EndUndoAction() {
  FView.SendScintilla(Sci::SCI_ENDUNDOACTION);
}

// Goes through the view's own EngineUndo, not through a message.
void TSynEditEngine::Undo() {
  FView.EngineUndo();
}

void TSynEditEngine::Redo() {
  FView.EngineRedo();
}

bool TSynEditEngine::CanUndo() const {
  return FView.isUndoAvailable();
}

bool TSynEditEngine::CanRedo() const {
  return FView.isRedoAvailable();
}

void TSynEditEngine::EmptyUndoBuffer() {
  FView.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
}

// Whether the text has changed since the last save point, which ReplaceAllQuietly and ShowDocument
// set.
bool TSynEditEngine::Modified() const {
  return FView.isModified();
}

bool TSynEditEngine::ReadOnly() const {
  return FView.isReadOnly();
}

void TSynEditEngine::SetReadOnly(bool readOnly) {
  FView.setReadOnly(readOnly);
}

bool TSynEditEngine::OverType() const {
  return FView.SendScintilla(Sci::SCI_GETOVERTYPE) != 0;
}

void TSynEditEngine::SetOverType(bool overType) {
  FView.SendScintilla(Sci::SCI_SETOVERTYPE, static_cast<unsigned long>(overType));
}

void TSynEditEngine::SetBlockCaret(bool block) {
  // A line caret when `block` is false.
  FView.SendScintilla(Sci::SCI_SETCARETSTYLE, block ? Sci::CARETSTYLE_BLOCK : Sci::CARETSTYLE_LINE);
}

bool TSynEditEngine::BlockCaret() const {
  return FView.SendScintilla(Sci::SCI_GETCARETSTYLE) == Sci::CARETSTYLE_BLOCK;
}

// Sets the line break of new lines only; existing line breaks stay as they are.
void TSynEditEngine::SetLineBreak(TLineBreak lineBreak) {
  FView.SendScintilla(Sci::SCI_SETEOLMODE, EolMode(lineBreak));
}

// Turning it on lets both the caret and rectangular selections go past the line end; off allows
// neither.
void TSynEditEngine::SetVirtualSpace(bool on) {
  FView.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS,
                      on ? Sci::SCVS_USERACCESSIBLE | Sci::SCVS_RECTANGULARSELECTION : Sci::SCVS_NONE);
}

// Leaves only the before-edit notices in the mask, so `done` runs only once AskDoneNotices(true)
// has asked for the other kind.
void TSynEditEngine::OnEdits(QObject* context, std::function<void(const TEngineEdit&)> before,
                             std::function<void()> done) {
  AskDoneNotices(false);
  QObject::connect(
      &FView, &Sci::SCN_MODIFIED, context,
      [before = std::move(before), done = std::move(done)](int position, int type, const char* text,
                                                           int length, int, int, int, int, int, int) {
        // Done notices are tested first; any notice without a before flag is ignored.
        if (type & kDoneEditNotices)
          return done();
        if ((type & kBeforeEditNotices) == 0)
          return;
        // Any before notice that is not an insertion is taken as a deletion.
        const bool insertion = (type & Sci::SC_MOD_BEFOREINSERT) != 0;
        // Passes whether the engine makes the change as part of Undo or Redo. The text goes only
        // with an insertion that carries one, and a deletion gets an empty view.
        before({position, length, insertion, (type & (Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO)) != 0,
                insertion && text != nullptr ? std::string_view(text, static_cast<size_t>(length))
                                             : std::string_view()});
      });
}

// Passes whether the selection was among the things that changed.
void TSynEditEngine::OnUpdate(QObject* context, std::function<void(bool selection)> update) {
  QObject::connect(&FView, &Sci::SCN_UPDATEUI, context, [update = std::move(update)](int updated) {
    update((updated & Sci::SC_UPDATE_SELECTION) != 0);
  });
}

// Passes the position the engine wants styled up to; these notices matter once StyleByContainer
// has handed styling to the editor.
void TSynEditEngine::OnStyleNeeded(QObject* context, std::function<void(long position)> styleNeeded) {
  QObject::connect(&FView, &Sci::SCN_STYLENEEDED, context,
                   [styleNeeded = std::move(styleNeeded)](int position) { styleNeeded(position); });
}

// Drops the margin number and the modifiers, so a click in any sensitive margin reports only its
// line.
void TSynEditEngine::OnMarginClick(QObject* context, std::function<void(int line)> click) {
  QObject::connect(&FView, &QsciScintilla::marginClicked, context,
                   [click = std::move(click)](int, int line, Qt::KeyboardModifiers) { click(line); });
}

void TSynEditEngine::ShowChoices(long typedLength, const std::vector<std::string>& utf8Choices) {
  // A line break cannot be part of a choice, nor the unit separator; '?' and ' ', the engine's own
  // separators, can.
  constexpr char kSeparator = '\n';
  constexpr char kTypeSeparator = '\x1F';
  // Joins the choices with the separator; {"ab", "cd"} gives "ab\ncd".
  std::string list;
  for (const std::string& choice : utf8Choices) {
    if (!list.empty())
      list += kSeparator;
    list += choice;
  }
  // Both separators are set again before each list, so a list shown with other separators cannot
  // change how this one splits.
  FView.SendScintilla(Sci::SCI_AUTOCSETSEPARATOR, kSeparator);
  FView.SendScintilla(Sci::SCI_AUTOCSETTYPESEPARATOR, kTypeSeparator);
  // The list shows in the given order, which need not be sorted.
  FView.SendScintilla(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_CUSTOM);
  // Matching against the typed text ignores case.
  FView.SendScintilla(Sci::SCI_AUTOCSETIGNORECASE, true);
  // The list hides by itself once no entry matches what is typed.
  FView.SendScintilla(Sci::SCI_AUTOCSETAUTOHIDE, true);
  // `typedLength` is how many characters before the caret the entries are matched against.
  FView.SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(typedLength), list.c_str());
}

bool TSynEditEngine::ChoicesShown() const {
  return FView.SendScintilla(Sci::SCI_AUTOCACTIVE) != 0;
}

bool TSynEditEngine::ChoiceKey(int key) {
  // The engine's own key map is empty (the editor binds its keys itself): its commands go to the list.
  unsigned int message = 0;
  // Arrow and page keys move in the list, Return and Enter accept, Tab takes the choice, and
  // Escape closes the list.
  switch (key) {
  case Qt::Key_Up:
    message = Sci::SCI_LINEUP;
    break;
  case Qt::Key_Down:
    message = Sci::SCI_LINEDOWN;
    break;
  case Qt::Key_PageUp:
    message = Sci::SCI_PAGEUP;
    break;
  case Qt::Key_PageDown:
    message = Sci::SCI_PAGEDOWN;
    break;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    message = Sci::SCI_NEWLINE;
    break;
  case Qt::Key_Tab:
    message = Sci::SCI_TAB;
    break;
  case Qt::Key_Escape:
    message = Sci::SCI_CANCEL;
    break;
  default:
    // Every other key goes back to the caller.
    return false;
  }
  FView.SendScintilla(message);
  return true;
}

void TSynEditEngine::OnChoice(QObject* context, std::function<void(std::string_view utf8)> chosen) {
  QObject::connect(&FView, QOverload<const char*, int>::of(&Sci::SCN_AUTOCSELECTION), context,
                   [this, chosen = std::move(chosen)](const char* selection, int) {
                     // Cancelled while it is told, the engine inserts nothing itself.
                     const std::string text(selection);
                     FView.SendScintilla(Sci::SCI_AUTOCCANCEL);
                     chosen(text);
                   });
}

// The mask is replaced outright: with `asked` false only the before notices stay, and any other
// bit set before is dropped.
void TSynEditEngine::AskDoneNotices(bool asked) {
  FView.SendScintilla(Sci::SCI_SETMODEVENTMASK,
                      asked ? kBeforeEditNotices | kDoneEditNotices : kBeforeEditNotices);
}

// With notices off, the old text is cleared and the new one appended while undo collection is off,
// so the load is no undo step. The undo buffer is then emptied and a save point set, so the
// document counts as unmodified.
void TSynEditEngine::ReplaceAllQuietly(std::string_view utf8) {
  const TQuietNotices quiet(FView);
  FView.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 0L);
  FView.SendScintilla(Sci::SCI_CLEARALL);
  // Room for the whole text at once, plus one byte, before the append.
  FView.SendScintilla(Sci::SCI_ALLOCATE, U(static_cast<long>(utf8.size()) + 1));
  // Passes the length, so NULs inside the text are kept, unlike Insert.
  FView.SendScintilla(Sci::SCI_APPENDTEXT, U(static_cast<long>(utf8.size())), utf8.data());
  FView.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
  FView.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
  FView.SendScintilla(Sci::SCI_SETSAVEPOINT);
}

void TSynEditEngine::ShowDocument(TEngineDocument& document) {
  // Read from the document shown before the switch.
  const TDocumentSettings settings(FView);
  // Leaves `document` without a loader, so it cannot be shown or added to again.
  void* const pointer = document.Take();
  // The view takes its own reference to the document; ours goes.
  FView.SendScintilla(Sci::SCI_SETDOCPOINTER, 0UL, pointer);
  FView.SendScintilla(Sci::SCI_RELEASEDOCUMENT, 0UL, pointer);
  // Runs before undo collection is switched on, so its edit leaves no undo step.
  MoveGapsToStart();
  // Applied after the switch, to the new document.
  settings.Apply();
  // The engine builds a document without undo history; the shown one keeps one from now on.
  FView.SendScintilla(Sci::SCI_SETUNDOCOLLECTION, 1L);
  FView.SendScintilla(Sci::SCI_SETSAVEPOINT);
}

// Inserts a space at position 0 and deletes it again with notices off, leaving the text as it was
// and the engine's buffer gap at the start.
void TSynEditEngine::MoveGapsToStart() {
  const TQuietNotices quiet(FView);
  FView.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, " ");
  FView.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 1L);
}

void TSynEditEngine::DefineMarker(int marker, TMarkerShape shape) {
  FView.SendScintilla(Sci::SCI_MARKERDEFINE, U(marker), static_cast<long>(MarkerSymbol(shape)));
}

// A marker drawn as the given character.
void TSynEditEngine::DefineMarker(int marker, char character) {
  FView.markerDefine(character, marker);
}

void TSynEditEngine::DefineMarker(int marker, const QImage& image) {
  FView.markerDefine(image, marker);
}

// Both colours are packed by Packed, so alpha is dropped.
void TSynEditEngine::SetMarkerColors(int marker, TColor foreground, TColor background) {
  FView.SendScintilla(Sci::SCI_MARKERSETFORE, U(marker), Packed(foreground));
  FView.SendScintilla(Sci::SCI_MARKERSETBACK, U(marker), Packed(background));
}

// Returns the marker's handle, which follows the marker as lines move, or -1 when the marker could
// not be added.
int TSynEditEngine::AddMarker(long line, int marker) {
  return static_cast<int>(FView.SendScintilla(Sci::SCI_MARKERADD, U(line), static_cast<long>(marker)));
}

void TSynEditEngine::DeleteMarker(long line, int marker) {
  FView.SendScintilla(Sci::SCI_MARKERDELETE, U(line), static_cast<long>(marker));
}

void TSynEditEngine::DeleteMarkerEverywhere(int marker) {
  FView.SendScintilla(Sci::SCI_MARKERDELETEALL, static_cast<long>(marker));
}

void TSynEditEngine::DeleteMarkerHandle(int handle) {
  FView.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, static_cast<long>(handle));
}

// The line the marker with that handle is on now, or -1 for an unknown handle.
long TSynEditEngine::MarkerLine(int handle) const {
  return FView.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, static_cast<long>(handle));
}

// A bit mask: bit n is set when marker n is on the line.
unsigned TSynEditEngine::MarkersAt(long line) const {
  return static_cast<unsigned>(FView.SendScintilla(Sci::SCI_MARKERGET, U(line)));
}

// The first line from `line` on that carries any marker in `mask`, or -1 when none does.
long TSynEditEngine::NextMarker(long line, unsigned mask) const {
  return FView.SendScintilla(Sci::SCI_MARKERNEXT, U(line), static_cast<long>(mask));
}

void TSynEditEngine::DefineIndicator(int indicator, TIndicatorStyle style, TColor color) {
  FView.SendScintilla(Sci::SCI_INDICSETSTYLE, U(indicator), static_cast<long>(IndicatorKind(style)));
  FView.SendScintilla(Sci::SCI_INDICSETFORE, U(indicator), Packed(color));
}

void TSynEditEngine::FillIndicator(int indicator, long start, long length) {
  // Makes `indicator` current first, and it stays current afterwards; ClearIndicator does the
  // same.
  FView.SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<long>(indicator));
  FView.SendScintilla(Sci::SCI_INDICATORFILLRANGE, U(start), length);
}

void TSynEditEngine::ClearIndicator(int indicator, long start, long length) {
  FView.SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<long>(indicator));
  FView.SendScintilla(Sci::SCI_INDICATORCLEARRANGE, U(start), length);
}

// A bit mask: bit n is set when indicator n covers the position.
unsigned TSynEditEngine::IndicatorsAt(long position) const {
  return static_cast<unsigned>(FView.SendScintilla(Sci::SCI_INDICATORALLONFOR, U(position)));
}

// `level` counts from the engine's base level, with 0 at the base; `header` adds the flag that
// makes the line a fold point.
void TSynEditEngine::SetFoldLevel(long line, int level, bool header) {
  FView.SendScintilla(
      Sci::SCI_SETFOLDLEVEL, U(line),
      static_cast<long>((Sci::SC_FOLDLEVELBASE + level) | (header ? Sci::SC_FOLDLEVELHEADERFLAG : 0)));
}

// Masks off the flag bits and subtracts the base, so it returns the level SetFoldLevel was given.
int TSynEditEngine::FoldLevel(long line) const {
  return static_cast<int>(
      (FView.SendScintilla(Sci::SCI_GETFOLDLEVEL, U(line)) & Sci::SC_FOLDLEVELNUMBERMASK) -
      Sci::SC_FOLDLEVELBASE);
}

bool TSynEditEngine::FoldHeader(long line) const {
  return (FView.SendScintilla(Sci::SCI_GETFOLDLEVEL, U(line)) & Sci::SC_FOLDLEVELHEADERFLAG) != 0;
}

// Shows a boxed tree in the fold margin, or removes it.
void TSynEditEngine::SetFoldMargin(bool shown) {
  FView.setFolding(shown ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, kFoldMargin);
}

void TSynEditEngine::FoldAll(bool fold) {
  // Folds or unfolds every fold point at once.
  FView.SendScintilla(Sci::SCI_FOLDALL, fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
}

void TSynEditEngine::FoldLine(long line, bool fold) {
  FView.SendScintilla(Sci::SCI_FOLDLINE, U(line),
                      fold ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
}

// False for a line hidden in a folded block.
bool TSynEditEngine::LineVisible(long line) const {
  return FView.SendScintilla(Sci::SCI_GETLINEVISIBLE, U(line)) != 0;
}

// Styling then comes from the editor: StyleNeeded notices ask for it, and StartStyling with
// SetStyles supplies it.
void TSynEditEngine::StyleByContainer() {
  FView.SendScintilla(Sci::SCI_SETLEXER, Sci::SCLEX_CONTAINER);
}

// A null pointer restores the engine's default word characters.
void TSynEditEngine::SetWordChars(const std::string* wordChars) {
  FView.SendScintilla(Sci::SCI_SETWORDCHARS, 0UL,
                      wordChars != nullptr ? wordChars->c_str() : static_cast<const char*>(nullptr));
}

void TSynEditEngine::SetStyle(int style, const QFont& font, TColor foreground, TColor background,
                              TFontStyles fontStyle) {
  // The family goes to the engine as Latin-1 bytes.
  const QByteArray family = font.family().toLatin1();
  // Qt gives a pointSize of -1 for a font sized in pixels; such a font, or any other without a
  // positive point size, is set to 10 points.
  const int points = font.pointSize() > 0 ? font.pointSize() : 10;
  const auto at = U(style);
  FView.SendScintilla(Sci::SCI_STYLESETFONT, static_cast<uintptr_t>(style), family.constData());
  FView.SendScintilla(Sci::SCI_STYLESETSIZE, at, static_cast<long>(points));
  FView.SendScintilla(Sci::SCI_STYLESETFORE, at, Packed(foreground));
  FView.SendScintilla(Sci::SCI_STYLESETBACK, at, Packed(background));
  // Each font style flag turns into its own on or off message.
  FView.SendScintilla(Sci::SCI_STYLESETBOLD, at, static_cast<long>(fontStyle.Contains(fsBold)));
  FView.SendScintilla(Sci::SCI_STYLESETITALIC, at, static_cast<long>(fontStyle.Contains(fsItalic)));
  FView.SendScintilla(Sci::SCI_STYLESETUNDERLINE, at, static_cast<long>(fontStyle.Contains(fsUnderline)));
}

void TSynEditEngine::SetStyleVisible(int style, bool visible) {
  FView.SendScintilla(Sci::SCI_STYLESETVISIBLE, U(style), static_cast<long>(visible));
}

// The first position not yet styled.
long TSynEditEngine::EndStyled() const {
  return FView.SendScintilla(Sci::SCI_GETENDSTYLED);
}

void TSynEditEngine::StartStyling(long position) {
  FView.SendScintilla(Sci::SCI_STARTSTYLING, U(position), 0L);
}

// One style byte for each byte of text, written from the position of the last StartStyling onward.
void TSynEditEngine::SetStyles(std::string_view styles) {
  FView.SendScintilla(Sci::SCI_SETSTYLINGEX, U(static_cast<long>(styles.size())), styles.data());
}

void TSynEditEngine::Colourise() {
  // Every line, to the end of the document.
  FView.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
}

int TSynEditEngine::StyleAt(long position) const {
  return static_cast<int>(FView.SendScintilla(Sci::SCI_GETSTYLEAT, U(position)));
}

// Colours come back as the engine holds them, packed, not turned back into TColor.
TEngineStyle TSynEditEngine::Style(int style) const {
  const auto at = U(style);
  return {FView.SendScintilla(Sci::SCI_STYLEGETFORE, at), FView.SendScintilla(Sci::SCI_STYLEGETBACK, at),
          FView.SendScintilla(Sci::SCI_STYLEGETBOLD, at) != 0,
          FView.SendScintilla(Sci::SCI_STYLEGETITALIC, at) != 0,
          FView.SendScintilla(Sci::SCI_STYLEGETVISIBLE, at) != 0};
}

void TSynEditEngine::SetUtf8Text() {
  FView.setUtf8(true);
}

void TSynEditEngine::SetFrameless() {
  FView.setFrameShape(QFrame::NoFrame);
}

QFont TSynEditEngine::Font() const {
  return FView.font();
}

void TSynEditEngine::SetFont(const QFont& font) {
  FView.setFont(font);
}

int TSynEditEngine::TabWidth() const {
  return FView.tabWidth();
}

void TSynEditEngine::SetTabWidth(int width) {
  FView.setTabWidth(width);
}

void TSynEditEngine::SetEdgeLine(int column, TColor color) {
  FView.setEdgeMode(QsciScintilla::EdgeLine);
  FView.setEdgeColumn(column);
  FView.setEdgeColor(ToQColor(color));
}

void TSynEditEngine::SetMarginSymbols(int margin) {
  FView.setMarginType(margin, QsciScintilla::SymbolMargin);
  // The mask leaves out the fold marks, so they never appear in this margin.
  FView.setMarginMarkerMask(margin, ~Sci::SC_MASK_FOLDERS);
}

void TSynEditEngine::SetMarginNumbers(int margin) {
  FView.setMarginType(margin, QsciScintilla::NumberMargin);
  // A mask of 0, so no marker shows in the number margin.
  FView.setMarginMarkerMask(margin, 0);
}

int TSynEditEngine::MarginWidth(int margin) const {
  return FView.marginWidth(margin);
}

void TSynEditEngine::SetMarginWidth(int margin, int width) {
  FView.setMarginWidth(margin, width);
}

void TSynEditEngine::SetMarginsLook(const QFont& font, TColor foreground, TColor background) {
  FView.setMarginsBackgroundColor(ToQColor(background));
  FView.setMarginsForegroundColor(ToQColor(foreground));
  FView.setMarginsFont(font);
}

void TSynEditEngine::SetMarginColors(TColor foreground, TColor background) {
  const QColor text = ToQColor(foreground);
  const QColor paper = ToQColor(background);
  FView.setMarginsForegroundColor(text);
  FView.setMarginsBackgroundColor(paper);
  // Both fold margin colours are the paper colour, so the margin shows a single colour.
  FView.setFoldMarginColors(paper, paper);
  // The fold marks' boxes are filled with their foreground and drawn, lines and signs, in their background.
  for (int marker = Sci::SC_MARKNUM_FOLDEREND; marker <= static_cast<int>(Sci::SC_MARKNUM_FOLDEROPEN);
       ++marker) {
    FView.setMarkerForegroundColor(paper, marker);
    FView.setMarkerBackgroundColor(text, marker);
  }
}

void TSynEditEngine::SetCaretColor(TColor color) {
  FView.setCaretForegroundColor(ToQColor(color));
}

void TSynEditEngine::SetSelectionColors(TColor foreground, TColor background) {
  FView.setSelectionForegroundColor(ToQColor(foreground));
  FView.setSelectionBackgroundColor(ToQColor(background));
}

void TSynEditEngine::SetMarginSensitive(int margin) {
  FView.setMarginSensitivity(margin, true);
}

// Good only for telling which document is shown; it changes with each ShowDocument.
const void* TSynEditEngine::DocumentIdentity() const {
  return FView.SendScintillaPtrResult(Sci::SCI_GETDOCPOINTER);
}

long TSynEditEngine::FirstVisibleLine() const {
  return FView.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
}

void TSynEditEngine::SetFirstVisibleLine(long line) {
  FView.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, U(line));
}

long TSynEditEngine::LinesOnScreen() const {
  return FView.SendScintilla(Sci::SCI_LINESONSCREEN);
}

// Visible lines and document lines differ once blocks are folded.
long TSynEditEngine::DocLineOfVisible(long visibleLine) const {
  return FView.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, U(visibleLine));
}

long TSynEditEngine::VisibleLineOfDoc(long line) const {
  return FView.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, U(line));
}

long TSynEditEngine::XOffset() const {
  return FView.SendScintilla(Sci::SCI_GETXOFFSET);
}

void TSynEditEngine::SetXOffset(long offset) {
  FView.SendScintilla(Sci::SCI_SETXOFFSET, U(offset));
}

// Pixel coordinates in the view's text area.
QPoint TSynEditEngine::PointOf(long position) const {
  return {static_cast<int>(FView.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)),
          static_cast<int>(FView.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position))};
}

// Returns the nearest position even for a point outside the text.
long TSynEditEngine::PositionAt(QPoint point) const {
  return FView.SendScintilla(Sci::SCI_POSITIONFROMPOINT, U(point.x()), static_cast<long>(point.y()));
}

long TSynEditEngine::CharacterAt(QPoint point) const {
  // Returns -1 when the point is not close to a character.
  return FView.SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, U(point.x()), static_cast<long>(point.y()));
}

// The pixel width of `text` in `style`; the text goes in NUL-terminated, so a NUL inside it ends
// the measure.
long TSynEditEngine::TextWidth(int style, const std::string& text) const {
  return FView.SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<uintptr_t>(style), text.c_str());
}

long TSynEditEngine::TextHeight(long line) const {
  return FView.SendScintilla(Sci::SCI_TEXTHEIGHT, U(line));
}

// Adds up every margin the view has, including any of width zero.
long TSynEditEngine::MarginsWidth() const {
  long width = 0;
  const long margins = FView.SendScintilla(Sci::SCI_GETMARGINS);
  for (long margin = 0; margin < margins; ++margin)
    width += FView.SendScintilla(Sci::SCI_GETMARGINWIDTHN, U(margin));
  return width;
}

long TSynEditEngine::ScrollWidth() const {
  return FView.SendScintilla(Sci::SCI_GETSCROLLWIDTH);
}

void TSynEditEngine::SetScrollWidth(long width) {
  FView.SendScintilla(Sci::SCI_SETSCROLLWIDTH, U(width));
}

void TSynEditEngine::SetScrollWidthTracking(bool on) {
  // When on, the scroll width grows as wider lines are shown.
  FView.SendScintilla(Sci::SCI_SETSCROLLWIDTHTRACKING, static_cast<long>(on));
}

void TSynEditEngine::ClearKeys() {
  // After this the engine acts on no key by itself: the editor sends commands through Run, and
  // list keys through ChoiceKey.
  FView.SendScintilla(Sci::SCI_CLEARALLCMDKEYS);
}

void TSynEditEngine::StopCaretBlinking() {
  // A period of 0 keeps the caret shown all the time.
  FView.SendScintilla(Sci::SCI_SETCARETPERIOD, 0L);
}

// Asks the engine for a loader with room for `capacity` bytes; the message returns the loader as a
// number, which is cast back to ILoader.
TEngineDocument::TEngineDocument(const TSynEditEngine& engine, size_t capacity)
    : FLoader(reinterpret_cast<ILoader*>(
          engine.View().SendScintilla(Sci::SCI_CREATELOADER, static_cast<unsigned long>(capacity),
                                      static_cast<long>(Sci::SC_DOCUMENTOPTION_DEFAULT)))) {
  // A null loader becomes bad_alloc, so a TEngineDocument that was made always starts with a
  // loader.
  if (FLoader == nullptr)
    throw std::bad_alloc();
}

TEngineDocument::~TEngineDocument() {
  // Skipped after Take, whose document the view now owns.
  if (FLoader != nullptr)
    FLoader->Release();
}

void TEngineDocument::Add(std::string_view utf8) {
  // Empty text is never passed on, and a nonzero result throws bad_alloc. Must not be called after
  // Take, which leaves no loader.
  if (!utf8.empty() && FLoader->AddData(utf8.data(), static_cast<std::ptrdiff_t>(utf8.size())) != 0)
    throw std::bad_alloc();
}

void* TEngineDocument::Take() {
  // exchange clears the loader first, so the destructor does not release it. A second Take would
  // find no loader to convert, so each document is taken once.
  return std::exchange(FLoader, nullptr)->ConvertToDocument();
}
