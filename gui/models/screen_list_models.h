// The models of a panel's six screen lists: one row per screen, a few columns of its settings,
// the row in bold while the screen shows something. They append a new screen, remove one and
// let two neighbours change places, each change a reset of the whole model that the main
// window follows; nothing else in the configuration changes with them.
#pragma once

#include "gui/models/unit_model.h"

#include <string>
#include <vector>

class bar_screens;
class info_screens;
class msch_faces;
class msch_screens;
class state_screens;
class trend_screens;

class screen_list_model : public unit_model {
    Q_OBJECT
public:
    int capacity() const { return capacity_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Appends one new screen whatever row and count say, below the capacity.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    // Removes the one screen at row whatever count says.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    // The screen at row and its upper or lower neighbour change places; false at the ends.
    bool move_up(int row);
    bool move_down(int row);

protected:
    // headers: the column titles, translated in context.
    screen_list_model(QObject* parent, unit* group, int capacity, const char* context,
                      std::vector<const char*> headers);

    // The text of a column above 0 (column 0 is the caption).
    virtual QString setting_text(int row, int column) const;
    virtual bool shown_bold(int row) const = 0;
    virtual void append_new() = 0;
    virtual void remove_at(int row) = 0;
    virtual void exchange(int row, int neighbour) = 0;
    virtual const std::string& caption(int row) const = 0;

private:
    int capacity_;
    const char* context_;
    std::vector<const char*> headers_;
};

// What the six differ in besides their columns: the list and its screens. Instantiated once
// for each list, beside the lists' definitions.
template <class Group>
class screen_list_model_of : public screen_list_model {
public:
    Group& group() const { return *static_cast<Group*>(root_); }

protected:
    screen_list_model_of(QObject* parent, Group* group, const char* context, std::vector<const char*> headers);

    void append_new() override;
    void remove_at(int row) override;
    void exchange(int row, int neighbour) override;
    const std::string& caption(int row) const override;
};

extern template class screen_list_model_of<trend_screens>;
extern template class screen_list_model_of<bar_screens>;
extern template class screen_list_model_of<info_screens>;
extern template class screen_list_model_of<state_screens>;
extern template class screen_list_model_of<msch_screens>;
extern template class screen_list_model_of<msch_faces>;

class trend_screens_model : public screen_list_model_of<trend_screens> {
    Q_OBJECT
public:
    trend_screens_model(QObject* parent, trend_screens* group);

protected:
    QString setting_text(int row, int column) const override;
    bool shown_bold(int row) const override;
};

class bar_screens_model : public screen_list_model_of<bar_screens> {
    Q_OBJECT
public:
    bar_screens_model(QObject* parent, bar_screens* group);

protected:
    QString setting_text(int row, int column) const override;
    bool shown_bold(int row) const override;
};

class info_screens_model : public screen_list_model_of<info_screens> {
    Q_OBJECT
public:
    info_screens_model(QObject* parent, info_screens* group);

protected:
    QString setting_text(int row, int column) const override;
    bool shown_bold(int row) const override;
};

class state_screens_model : public screen_list_model_of<state_screens> {
    Q_OBJECT
public:
    state_screens_model(QObject* parent, state_screens* group);

protected:
    bool shown_bold(int row) const override;
};

class msch_screens_model : public screen_list_model_of<msch_screens> {
    Q_OBJECT
public:
    msch_screens_model(QObject* parent, msch_screens* group);

protected:
    bool shown_bold(int row) const override;
};

class msch_faces_model : public screen_list_model_of<msch_faces> {
    Q_OBJECT
public:
    msch_faces_model(QObject* parent, msch_faces* group);

protected:
    bool shown_bold(int row) const override;
};
