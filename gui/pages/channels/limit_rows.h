// The limit rows of the analog channel pages: one row of widgets per limit (LL to HH), shown
// from and read into a limit_param, enabled by the processor's version letter, and the
// default place of each limit in the program tables that the device reads and writes.
#pragma once

#include "zelta7/channels/analog_checks.h"
#include "zelta7/channels/channel_limits.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

class QLabel;
class QValidator;
class QWidget;
class channel;
class table_list;

// The widgets of one limit. A row without table places leaves hand to cell_label null.
struct limit_row {
    QCheckBox* enable = nullptr;
    QLineEdit* value = nullptr;
    QPushButton* lock = nullptr; // checked: the limit is editable at its table place
    QCheckBox* hand = nullptr;   // checked: the place is the table and cell typed by hand
    QLineEdit* tbl_num = nullptr;
    QLineEdit* cell_num = nullptr;
    QLineEdit* tbl_place = nullptr; // the default place, read-only
    QLineEdit* cell_place = nullptr;
    QLabel* tbl_label = nullptr;
    QLabel* cell_label = nullptr;

    bool has_places() const { return hand && tbl_num && cell_num; }
};

// The row of a form whose widgets are named after the limit's suffix s ("ll", "l", "lt", "ht",
// "h", "hh"): limit_s, limit_s_val, limit_s_editable, limit_s_is_hand, limit_s_tbl_num,
// limit_s_cell_num, their _label place fields, label_ts and label_cs.
limit_row find_limit_row(const QWidget& form, const QString& suffix);

// The object name suffix of a limit code.
QString limit_suffix(std::uint32_t code);

// The version letters that gate the rows: LT and HT from 'C' (and six table cells a channel
// instead of four), limits placed in chosen table cells from 'P'.
constexpr char limits_lt_ht_letter = 'C';
constexpr char limits_by_hand_letter = 'P';

limit_param read_limit_row(const limit_row& row);
void show_limit_row(const limit_param& limit, const limit_row& row);

// The limit with its value taken from the table cell it names (both 1-based), rounded to five
// decimals; 0 when the configuration has no such table or cell.
limit_param limit_from_table_cell(const table_list& tables, const limit_param& limit);

// The default place of a channel's limit: every analog channel owns a block of 4 cells (6 from
// the letter 'C') in the program tables that follow the configuration's own tables, 256 cells
// to a table, in flat-index order; the code is the offset in the block. Both 1-based.
struct limit_place {
    std::uint32_t table;
    std::uint32_t cell;
};
limit_place default_limit_place(std::size_t table_count, char letter, std::int32_t flat_index, std::uint32_t code);

// Shows the default place of ch's limit in the two read-only fields.
void show_limit_table_cell(std::size_t table_count, char letter, const channel& ch, std::uint32_t code,
                           QLineEdit* tbl_place, QLineEdit* cell_place);
// The tool tip of the lock: where OPC, Modbus and the program reach the limit; empty while
// the lock is open.
QString limit_tooltip(std::size_t table_count, char letter, const channel& ch, std::uint32_t code);
void set_limit_tooltip(std::size_t table_count, QPushButton* lock, std::uint32_t code, const channel& ch,
                       char letter);

// Enables the row's check box, value and lock (allowed: the letter offers the limit) and sets
// the lock's picture; the value comes from the table cell (and is not typed) from 'P' on while
// the lock and the hand box are checked.
void update_limit_row(char letter, const limit_row& row, bool allowed);
// The row's lock is enabled (by the row itself, whatever its parents) and checked.
bool lock_in_use(const limit_row& row);
// Enables and shows the hand box, the typed place and the default place.
void update_limit_table_widgets(char letter, const limit_row& row);

// The validator of a table or cell number: 1 to 256.
QValidator* make_place_validator(QObject* owner);

// The six rows of a page, by limit code.
using limit_rows = std::array<limit_row, 6>;
limit_rows find_limit_rows(const QWidget& form);

// Shows the limits, each from its table cell where the letter places it there by hand, and
// the default places.
void show_limits(const limit_rows& rows, const analog_limits& limits, const channel& ch, const table_list& tables,
                 char letter);
analog_limits read_limits(const limit_rows& rows);
// The rows' enabling (LT and HT from 'C' on), the locks' tool tips and the table widgets.
void update_limits(const limit_rows& rows, const channel& ch, std::size_t table_count, char letter);
bool any_limit_checked(const limit_rows& rows);
// "Edited hot" applies: some lock is in use for a limit the device keeps at its default place
// (from 'P' on, not placed by hand).
bool hot_edit_applies(const limit_rows& rows, char letter);

// Gives the table and cell fields their 1 to 256 validators (owned by page) and connects the
// rows: a click on a check box, lock or hand box to toggled, a typed table or cell to typed.
template <class Page>
void connect_limit_rows(const limit_rows& rows, Page* page, void (Page::*toggled)(bool),
                        void (Page::*typed)(const QString&))
{
    QValidator* tables = make_place_validator(page);
    QValidator* cells = make_place_validator(page);
    for (const limit_row& row : rows) {
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(row.enable),
                                        static_cast<QAbstractButton*>(row.lock), static_cast<QAbstractButton*>(row.hand)})
            QObject::connect(button, &QAbstractButton::clicked, page, toggled);
        row.tbl_num->setValidator(tables);
        row.cell_num->setValidator(cells);
        QObject::connect(row.tbl_num, &QLineEdit::textEdited, page, typed);
        QObject::connect(row.cell_num, &QLineEdit::textEdited, page, typed);
    }
}
