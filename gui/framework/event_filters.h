// Event filters of fields: a line edit that keeps its text when a mouse click leaves it empty,
// a field whose press opens a dialog, and wheel input that only the focused field takes.
#pragma once

#include <QObject>
#include <QString>

class Focuser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text_;
};

// Emits clicked() on every mouse button press on the watched widget; the press goes on to the
// widget. Read-only fields that open a dialog when clicked (the identifier fields) carry one.
class mouse_press_flt : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clicked();
};

class Wheelfilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
