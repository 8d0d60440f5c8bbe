#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The dialog in which a user types a curve or a construction: the definition, a live error
// message under it (the column and the cause), and OK only while the definition is good. Each
// change of the text is handed to `check`, which answers "" for a good definition (and may preview
// it) or the error. The text above the line says what `kind` of line it takes.
class CurveDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Curve, Construction };

    CurveDialog(QWidget* parent, Kind kind, const QString& title, const QString& definition,
                std::function<std::string(const std::string&)> check);

    QString definition() const;
    QLineEdit* field() const { return field_; }
    QLabel* errorLabel() const { return error_; }

private:
    void recheck();

    std::function<std::string(const std::string&)> check_;
    QLineEdit* field_;
    QLabel* error_;
    QDialogButtonBox* buttons_;
};
