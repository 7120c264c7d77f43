#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

namespace huji::app {

// What an option writes and where: answers to out, complaints to err.
struct Terminal {
    QTextStream& out;
    QTextStream& err;
};

// One option of the command line. --help lists every row, so adding an option is adding a row.
struct CommandLineOption {
    QStringList names;  // "--version"; the first is the one --help shows first
    QString chinese;    // what it does, as --help tells it
    QString english;
    // Runs with the arguments that follow the option and gives the program's exit code.
    std::function<int(const QStringList& rest, Terminal& terminal)> run;
};

const QList<CommandLineOption>& commandLineOptions();

// Writes "huji: " and the complaint to err; returns the exit code.
int complain(Terminal& terminal, const QString& complaint, int exitCode);
// Takes admin's initial password from HUJI_INITIAL_ADMIN_PASSWORD for an option that makes accounts;
// empty, after the complaint, when it is not given or not usable.
std::optional<QString> initialPasswordGiven(Terminal& terminal);

QString versionText();
QString helpText();

// The arguments after the program's name. When the first names an option, runs it and gives the exit
// code; otherwise the program goes on to its windows.
std::optional<int> answerCommandLine(const QStringList& arguments, Terminal& terminal);

// What is left once the window system has taken its own options (-platform, -display, ...): anything
// left is a mistyped option or a stray argument, refused with exit code 2.
std::optional<int> refuseLeftoverArguments(const QStringList& arguments, Terminal& terminal);

// The two steps above for main(): before the application object exists, and after it took its own
// options, when an option of ours is still answered and anything else is refused.
std::optional<int> answerCommandLine(int argc, char* argv[]);
std::optional<int> answerWhatTheWindowSystemLeft();

}  // namespace huji::app
