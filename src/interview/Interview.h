#pragma once
// The program: one fixed sequence of screens from the title to the credits.

#include <string_view>

#include "console/Console.h"

namespace question {

// How the path screen asks for the questionnaire's name: its lead line and
// the string prompt.
inline constexpr std::string_view pathLeadLine =
    "Please enter the drive, path, and file name of your Tindrake new user";
inline constexpr std::string_view pathPrompt = "questionnaire. (eg. c:\\tk\\work\\tknewu.que): ";

struct QuestionnaireAnswers;

// The whole interview; returns normally only after the questionnaire is
// closed. With `from`, every read opens with the answer it gives for it.
void runInterview(Console& console, const QuestionnaireAnswers* from = nullptr);

// Start-up checks, the interview, and whichever end the run comes to;
// returns the process's exit status.
int runProgram(Console& console, const QuestionnaireAnswers* from = nullptr);

}  // namespace question
