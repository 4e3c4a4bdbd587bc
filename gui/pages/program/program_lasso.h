// The rubber band of a lasso selection on a program scene: a dashed blue rectangle from the
// point where the selection began to the mouse.
#pragma once

#include <QGraphicsRectItem>
#include <QObject>
#include <QPointF>

class program_lasso : public QObject, public QGraphicsRectItem {
    Q_OBJECT
public:
    explicit program_lasso(QPointF anchor);
    ~program_lasso() override;

    QPointF anchor() const { return anchor_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPointF anchor_;
};
