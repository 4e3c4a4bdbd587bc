// The channels of the configuration in the editor pages: the tree of kinds, groups and
// channels (for the channels page and the pickers' popups), the same tree as a drag source,
// the forty groups of one kind, and the channels of one group with a check column for each
// operator panel on the bus.
#pragma once

#include "gui/models/unit_model.h"

#include <vector>

class channel_group;
class channel_groups;
class channels;

class channels_model : public unit_model {
    Q_OBJECT
public:
    // With groups_only a group is a leaf and shows its identifier (DI1) instead of its name.
    channels_model(QObject* parent, channels* root, bool groups_only);

    bool groups_only() const { return groups_only_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool groups_only_;
};

// Channels and whole groups dragged onto other editors as their references.
class draggable_channels_model : public unit_model {
    Q_OBJECT
public:
    draggable_channels_model(QObject* parent, channels* root);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
};

class channel_groups_model : public unit_model {
    Q_OBJECT
public:
    channel_groups_model(QObject* parent, channel_groups* list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class channel_group_model : public unit_model {
    Q_OBJECT
public:
    // The panels on the bus are those of the configuration when the model is built.
    channel_group_model(QObject* parent, channel_group* group);

    // The 0-based panel numbers (bus address less 41) of the panel modules, in list order.
    const std::vector<int>& panels() const { return panels_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The check state of the "Enabled" column: checked enables the channel, anything else
    // disables it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void changed(const unit& u);

private:
    channel_group& group() const;

    std::vector<int> panels_;
};
