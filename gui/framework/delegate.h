// The common item delegate: writes an editor's value into the model as soon as a combo box
// choice is made or a line edit's editing ends.
#pragma once

#include <QStyledItemDelegate>

class delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

signals:
    void model_changed();

public slots:
    void item_activated(int);
    void item_activated();
};
