// A PDF printer of the machine's own print system for the end-to-end print tests: the scheduler is started
// when it is not running, and a queue whose jobs become PDF files in a folder of its own is created.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TCupsPdfQueue {
  std::string Name;
  std::string OutputFolder;
};

// Sets up queue `name` (letters only), emptying its folder, and makes it the default printer when
// `makeDefault`. Gives the reason when the print system cannot be set up here (no scheduler, not allowed).
std::optional<std::string> SetUpCupsPdfQueue(const std::string& name, bool makeDefault, TCupsPdfQueue& queue);

// Waits until the queue has no job left, then gives the paths of the PDF files in its folder.
std::vector<std::string> FinishedPdfs(const TCupsPdfQueue& queue);
