// Program-wide utilities: window placement and the recent files kept in the program's settings key, the
// document named on the command line, and the maker's web address.
#pragma once

#include "util/DialectChoices.h"
#include "util/RecentFiles.h"
#include "util/SysPaths.h"

#include <QStringList>

#include <string>

class QWidget;

// The address the web-site command opens when the maker's key holds no "web" value of its own.
inline constexpr const char* DefaultCompanyWebAddress = "https://www.maltrice.com/";

// Set once by ReadCompanyWebAddress at start-up, then left unchanged.
extern std::string CompanyWebAddress;

// Reads the "web" value of the maker's key "Software\Maltrice" into CompanyWebAddress, the default when there
// is none or it is not text. Works before the application object exists and creates nothing in the store.
void ReadCompanyWebAddress();

// Where a window opens while no placement of it is stored: about two thirds of the primary screen's
// available area, in its middle, whatever the screen's size and scale.
void PlaceForFirstStart(QWidget& form);

// Restores the window's outer position (pulled back onto the screen it names, or the primary one), and as
// asked its outer size (at most that screen's) and visibility, then its state, from the sub-key named after
// the window's objectName under AppRegistryKey(). Positions and sizes are stored in the screen's own pixels,
// so they mean the same at every scale. Missing values leave the window as it is. Raises ERegistryException
// for a value that is not text.
void RestoreFormPlacement(QWidget& form, bool readVisible, bool readSize);

// Writes all six placement values: Left, Top, Width, Height, Visible ("1"/"0") and WinState (0 normal,
// 1 minimised, 2 maximised). Raises ERegistryException when they cannot be stored.
void SaveFormPlacement(QWidget& form);

// File > Reopen's list, kept under AppRegistryKey() in the sub-key "Reopen" as the values File1 to File8,
// each written by FileNameToStored; a value that is no such name is left out. Raises ERegistryException for a
// value that is not text.
TRecentFiles ReadRecentFiles();
// Writes all eight values, those beyond the list empty. Raises ERegistryException when they cannot be stored.
void WriteRecentFiles(const TRecentFiles& files);

// The dialects chosen for files, kept under AppRegistryKey() in the sub-key "Dialects" as the values File1 to
// File32, each "NAME PATH" with PATH written by FileNameToStored. Raises ERegistryException for a value that
// is not text.
TDialectChoices ReadDialectChoices();
// Writes all the values, those beyond the list empty. Raises ERegistryException when they cannot be stored.
void WriteDialectChoices(const TDialectChoices& choices);

// The program's arguments as text that keeps every byte (FileNameToCarriedText): a file name need not be
// valid UTF-8, and the application object's own list would replace what is not.
QStringList CommandLineArguments(int argc, const char* const* argv);

// CommandLinePath of the arguments after the program's own name (the first one) and the current folder. A
// first argument "--" only ends the options: it is no part of the name.
std::string CommandLineFileName(const QStringList& arguments);

// What the command line asks for: a window on a document, or the usage or the version printed without one.
// Only the first argument is an option ("--help" or "-h", "--version"); after "--" it is a file name.
enum class TCommandLineRequest { Document, Help, Version };
TCommandLineRequest CommandLineRequest(int argc, const char* const* argv);

// What --help prints: how to call the program, its options and what the file argument means.
std::string CommandLineUsage();
