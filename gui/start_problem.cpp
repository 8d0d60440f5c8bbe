/*
 * Runs a modal warning box whose single button is Close.
 */
#include "gui/start_problem.h"

#include <QMessageBox>

void showStartProblem(const QString& why)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorbel"), why, QMessageBox::Close);
    box.exec();
}
