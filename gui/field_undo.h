#pragma once

class QAbstractSpinBox;

// Leaves the undo keys (Ctrl+Z, Ctrl+Shift+Z and the desktop's Redo) of `field` to the window's
// Undo and Redo once what the field shows is its value: a committed value is a step of the
// window's history, while a text still being typed is the field's own to undo. Without this the
// field claims the keys whenever it has the focus, and Ctrl+Z after Enter does nothing.
void leaveCommittedUndoToWindow(QAbstractSpinBox& field);
