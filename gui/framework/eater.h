// Turns a press on a tool button into a drag: the buttons of a palette toolbar are dragged
// onto a canvas rather than clicked.
#pragma once

#include <QObject>

class QWidget;

class Eater : public QObject {
    Q_OBJECT
public:
    // source: the widget the drags start from, also the filter's parent.
    explicit Eater(QWidget* source);

    // Installed on a tool button: a left press starts a drag whose text is the button's
    // action's data and whose picture is its icon; a press of another button is swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* source_;
};
