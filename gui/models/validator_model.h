// The validation messages as a table of kind, source and text. The model does not watch the
// store: whoever refills it resets or recreates the model.
#pragma once

#include <QAbstractTableModel>

class validator;

class validator_model : public QAbstractTableModel {
    Q_OBJECT
public:
    validator_model(QObject* parent, validator* store);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    validator* store_;
};
