#include "gui/field_undo.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>

namespace {

class CommittedUndo : public QObject {
public:
    explicit CommittedUndo(QAbstractSpinBox& field)
        : QObject(&field)
        , field_(field)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &field_ || event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undoKey =
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
        if (!undoKey || !committed())
            return false;
        // Not claimed by the field: the shortcut goes to the window's action.
        event->ignore();
        return true;
    }

private:
    // Whether the field's text is its value as the field writes it. The window's number fields
    // are all of doubles.
    bool committed() const
    {
        if (const auto* box = qobject_cast<const QDoubleSpinBox*>(&field_))
            return box->cleanText() == box->textFromValue(box->value());
        return false;
    }

    QAbstractSpinBox& field_;
};

}  // namespace

void leaveCommittedUndoToWindow(QAbstractSpinBox& field)
{
    field.installEventFilter(new CommittedUndo(field));
}
