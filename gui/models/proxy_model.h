// The one filtering model of the program, between a unit_model and a view. In project-tree
// mode it hides what the installation cannot have and, with the Active and Assigned filters,
// what is not in use; in kind-mask mode it offers only the object kinds a reference picker
// may take, under the same filters and an optional predicate over references.
#pragma once

#include "zelta7/cnumber.h"

#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>

class unit;

class proxy_model : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using filter_type = std::function<bool(const cnumber&)>;

    enum mode_value : int { kind_mask_mode = 0, project_tree_mode = 1 };

    // Kind-mask bits.
    enum kind_bit : int {
        analog_inputs = 0x000001,
        analog_outputs = 0x000002,
        discrete_inputs = 0x000004,
        regulators = 0x000010,
        tables = 0x000020,
        trends = 0x000040,
        all_channels = 0x000080,
        all_groups = 0x000100,
        di_groups = 0x000200,
        do_groups = 0x000400,
        ai_groups = 0x000800,
        ao_groups = 0x001000,
        uncascaded_regulators = 0x002000,
        stages = 0x004000,
        pwm_outputs = 0x008000,
        prog_tasks = 0x010000,
        not_pwm_outputs = 0x020000,
        rim_outputs = 0x040000,
        not_rim_outputs = 0x080000,
        plain_outputs = 0x100000,
        free_subprograms = 0x200000,
    };

    // Shared by every proxy and read by other models: show only objects in use, and only
    // channels whose group a module of the configuration carries.
    static bool active;
    static bool assigned;

    proxy_model(QObject* parent, int kind_mask, filter_type filter = filter_type());
    // The proxy owns its source model.
    ~proxy_model() override;

    int mode() const { return mode_; }
    // The main window's project-tree proxy switches to project-tree mode once, at its start.
    void set_mode(int mode)
    {
        mode_ = mode;
        // Rows already mapped were judged by the other mode.
        invalidateFilter();
    }
    int kind_mask() const { return kind_mask_; }

    // The source's unit of a proxy index; the source's root for one without a source item.
    unit* unit_at(const QModelIndex& index) const;
    QModelIndex index_of(const unit* u) const;

    // The main window mirrors a page model's row changes in the project tree through these.
    void begin_insert_rows(const QModelIndex& parent, int first, int last);
    void end_insert_rows();
    void begin_remove_rows(const QModelIndex& parent, int first, int last);
    void end_remove_rows();

    // The names of the channels of the mask's kinds that have a program identifier; the two
    // filters do not apply.
    QStringList completion_list() const;

    // Whether the object passes the predicate.
    bool passes(const unit& u) const;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    bool accepts_in_project_tree(const unit& u) const;
    bool accepts_by_mask(const unit& u) const;

    int mode_ = kind_mask_mode;
    int kind_mask_;
    filter_type filter_;
};
