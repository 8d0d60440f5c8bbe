#pragma once

#include <QString>

// Shows why the program does not start on what it was given (a scene file that does not read,
// say) in a message window of its own, and waits until the user closes it: started from a file
// manager, the program has no terminal to print to. Needs a QApplication.
void showStartProblem(const QString& why);
