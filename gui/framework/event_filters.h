// Event filters of fields: a line edit that keeps its text when a mouse click leaves it empty,
// and wheel input that only the focused field takes.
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

class Wheelfilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
