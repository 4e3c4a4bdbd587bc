/*
 * Finds, shows, reads and gates the six limit rows of an analog channel page, LL to HH, each found
 * by object name and indexed by its limit code. find_limit_rows collects the widgets once;
 * show_limits fills them from the stored limits (or from the table cell a limit names),
 * read_limits turns them back into limit_params, and update_limits enables and shows the widgets
 * by the version letter. The default place in the program tables comes from the channel's flat
 * index and feeds both the read-only place fields and the lock's tool tip.
 */
#include "gui/pages/channels/limit_rows.h"

#include "common/float_equal.h"
#include "gui/framework/gui_helpers.h"
#include "zelta7/channels/channel.h"
#include "zelta7/cnumber.h"
#include "zelta7/process/table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// Limit values are shown rounded to this step, so a stored 0.1234567 appears as 0.12346.
constexpr float five_decimals = 1.0f / 100000.0f;
constexpr std::uint32_t cells_per_table = 256;

// A table or cell number truncated to an unsigned: 12.7 gives 12, while anything not above 0 or
// not below 2^32 (-3, 5e9) gives 0.
std::uint32_t unsigned_number(const QLineEdit* edit)
{
    const double v = edit_number(edit);
    return v > 0.0 && v < 4294967296.0 ? static_cast<std::uint32_t>(v) : 0u;
}

// The widget's own state, whatever its parents: the page's "Enabled" box disables them all.
bool own_enabled(const QWidget* w)
{
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Zero-pads to three digits for the tool tip: 7 gives "007"; the width is a minimum, so 1234 stays
// "1234".
QString three_digits(std::uint32_t n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

// findChild leaves a member null when the form has no widget of that name; a row lacking the hand
// box or a typed place field then counts as having no places.
limit_row find_limit_row(const QWidget& form, const QString& suffix)
{
    const QString base = QStringLiteral("limit_") + suffix;
    limit_row row;
    row.enable = form.findChild<QCheckBox*>(base);
    row.value = form.findChild<QLineEdit*>(base + QStringLiteral("_val"));
    row.lock = form.findChild<QPushButton*>(base + QStringLiteral("_editable"));
    row.hand = form.findChild<QCheckBox*>(base + QStringLiteral("_is_hand"));
    row.tbl_num = form.findChild<QLineEdit*>(base + QStringLiteral("_tbl_num"));
    row.cell_num = form.findChild<QLineEdit*>(base + QStringLiteral("_cell_num"));
    row.tbl_place = form.findChild<QLineEdit*>(base + QStringLiteral("_tbl_num_label"));
    row.cell_place = form.findChild<QLineEdit*>(base + QStringLiteral("_cell_num_label"));
    row.tbl_label = form.findChild<QLabel*>(QStringLiteral("label_t") + suffix);
    row.cell_label = form.findChild<QLabel*>(QStringLiteral("label_c") + suffix);
    return row;
}

// Codes 0 to 5 give LL, L, LT, HT, H, HH in this order, the same order as the rows in limit_rows;
// any other code gives an empty suffix.
QString limit_suffix(std::uint32_t code)
{
    static const char* const suffixes[] = {"ll", "l", "lt", "ht", "h", "hh"};
    return code < 6 ? QLatin1String(suffixes[code]) : QString();
}

// A row without place widgets always reads as not placed by hand, at table 1, cell 1, whatever the
// stored limit held.
limit_param read_limit_row(const limit_row& row)
{
    limit_param p;
    p.enabled = row.enable->isChecked();
    p.value = static_cast<float>(edit_number(row.value));
    p.editable = row.lock->isChecked();
    if (row.has_places()) {
        p.is_hand = row.hand->isChecked();
        p.tbl_num = unsigned_number(row.tbl_num);
        p.cell_num = unsigned_number(row.cell_num);
    } else {
        p.is_hand = false;
        p.tbl_num = 1;
        p.cell_num = 1;
    }
    return p;
}

// The hand box and the typed place are written only where the row has them; the read-only default
// place is filled separately by show_limit_table_cell.
void show_limit_row(const limit_param& limit, const limit_row& row)
{
    row.enable->setChecked(limit.enabled);
    set_edit_number(row.value, round_to_step(limit.value, five_decimals));
    row.lock->setChecked(limit.editable);
    if (row.has_places()) {
        row.hand->setChecked(limit.is_hand);
        row.tbl_num->setText(QString::number(limit.tbl_num));
        row.cell_num->setText(QString::number(limit.cell_num));
    }
}

// Both numbers are 1-based, and the >= 1 checks also keep the unsigned subtraction from wrapping:
// tbl_num 2 with cell_num 10 reads tables.at(1).value(9), while tbl_num 0 or a number past the end
// leaves the value 0.
limit_param limit_from_table_cell(const table_list& tables, const limit_param& limit)
{
    limit_param p = limit;
    p.value = 0.0f;
    if (limit.tbl_num >= 1 && limit.tbl_num - 1 < tables.size()) {
        const table& t = tables.at(limit.tbl_num - 1);
        if (limit.cell_num >= 1 && limit.cell_num - 1 < t.count())
            p.value = round_to_step(t.value(limit.cell_num - 1), five_decimals);
    }
    return p;
}

// Each channel's block starts at flat_index times the block size; its offset past the
// configuration's own tables is split into table and cell. With letter 'C', flat index 50, code 3
// and two own tables: i = 303, so table 2 + 1 + 1 = 4 and cell 303 % 256 + 1 = 48.
limit_place default_limit_place(std::size_t table_count, char letter, std::int32_t flat_index, std::uint32_t code)
{
    const std::uint32_t per = letter < limits_lt_ht_letter ? 4 : 6;
    const std::uint32_t i = static_cast<std::uint32_t>(flat_index) * per + code;
    return {static_cast<std::uint32_t>(table_count) + 1 + i / cells_per_table, i % cells_per_table + 1};
}

void show_limit_table_cell(std::size_t table_count, char letter, const channel& ch, std::uint32_t code,
                           QLineEdit* tbl_place, QLineEdit* cell_place)
{
    const limit_place place = default_limit_place(table_count, letter, cnumber::from_channel(ch).flat_index(), code);
    tbl_place->setText(QString::number(place.table));
    cell_place->setText(QString::number(place.cell));
}

// With table 4 and cell 48 the tip reads OPC Table-004-048, Modbus table 003 cell 047 and program
// table 004 cell 047.
QString limit_tooltip(std::size_t table_count, char letter, const channel& ch, std::uint32_t code)
{
    const limit_place place = default_limit_place(table_count, letter, cnumber::from_channel(ch).flat_index(), code);
    // OPC counts tables and cells from 1, Modbus both from 0, the program tables from 1 and
    // their cells from 0.
    return QCoreApplication::translate("QObject",
                                       "Tag read/write in OPC Table-%1-%2-CV\n for modbus Table %3 cell %4\n for "
                                       "program Table %5 cell %6")
        .arg(three_digits(place.table), three_digits(place.cell), three_digits(place.table - 1),
             three_digits(place.cell - 1), three_digits(place.table), three_digits(place.cell - 1));
}

void set_limit_tooltip(std::size_t table_count, QPushButton* lock, std::uint32_t code, const channel& ch,
                       char letter)
{
    lock->setToolTip(lock->isChecked() ? limit_tooltip(table_count, letter, ch, code) : QString());
}

// The lock is enabled only while the limit is both offered and checked. row.hand is tested for
// null because rows without places leave it unset. The open-lock picture marks a checked lock.
void update_limit_row(char letter, const limit_row& row, bool allowed)
{
    const bool on = allowed && row.enable->isChecked();
    row.enable->setEnabled(allowed);
    row.lock->setEnabled(on);
    const bool from_cell = letter >= limits_by_hand_letter && row.lock->isChecked() && row.hand
                           && row.hand->isChecked();
    row.value->setEnabled(on && !from_cell);
    row.lock->setIcon(QIcon(row.lock->isChecked() ? QStringLiteral(":/images/lock_open.png")
                                                  : QStringLiteral(":/images/lock.png")));
}

bool lock_in_use(const limit_row& row)
{
    return own_enabled(row.lock) && row.lock->isChecked();
}

// The hand box is enabled before typed is computed, so typed sees the new state: while the lock is
// not in use, the typed fields stay disabled even with the hand box checked. Before 'P' the whole
// place group is hidden; from 'P' on, exactly one of the typed place and the default place shows.
void update_limit_table_widgets(char letter, const limit_row& row)
{
    if (!row.has_places())
        return;
    row.hand->setEnabled(lock_in_use(row));
    const bool typed = own_enabled(row.hand) && row.hand->isChecked();
    row.tbl_num->setEnabled(typed);
    row.cell_num->setEnabled(typed);
    row.tbl_place->setEnabled(false);
    row.cell_place->setEnabled(false);
    const bool places = letter >= limits_by_hand_letter;
    row.hand->setVisible(places);
    row.tbl_label->setVisible(places);
    row.cell_label->setVisible(places);
    row.tbl_num->setVisible(places && typed);
    row.cell_num->setVisible(places && typed);
    row.tbl_place->setVisible(places && !typed);
    row.cell_place->setVisible(places && !typed);
}

QValidator* make_place_validator(QObject* owner)
{
    return new QIntValidator(1, 256, owner);
}

// Each row is found by the suffix of its index, so rows[code] belongs to limit code.
limit_rows find_limit_rows(const QWidget& form)
{
    limit_rows rows;
    for (std::uint32_t code = 0; code < rows.size(); ++code)
        rows[code] = find_limit_row(form, limit_suffix(code));
    return rows;
}

// All values are shown before any default place; the place fields are filled only where the form
// has both of them.
void show_limits(const limit_rows& rows, const analog_limits& limits, const channel& ch, const table_list& tables,
                 char letter)
{
    for (std::uint32_t code = 0; code < rows.size(); ++code) {
        const limit_param& stored = limits[code];
        const bool from_cell = letter >= limits_by_hand_letter && stored.editable && stored.is_hand;
        show_limit_row(from_cell ? limit_from_table_cell(tables, stored) : stored, rows[code]);
    }
    for (std::uint32_t code = 0; code < rows.size(); ++code)
        if (rows[code].tbl_place && rows[code].cell_place)
            show_limit_table_cell(tables.size(), letter, ch, code, rows[code].tbl_place, rows[code].cell_place);
}

analog_limits read_limits(const limit_rows& rows)
{
    analog_limits limits;
    for (std::uint32_t code = 0; code < rows.size(); ++code)
        limits[code] = read_limit_row(rows[code]);
    return limits;
}

// The loops run in this order because lock_in_use reads the lock's own enabled state, which the
// first loop sets; the table widgets then follow the new lock state. LT and HT are offered only
// from 'C' on, the other four always.
void update_limits(const limit_rows& rows, const channel& ch, std::size_t table_count, char letter)
{
    for (std::uint32_t code = 0; code < rows.size(); ++code) {
        const bool lt_ht = code == limit_definition::LT || code == limit_definition::HT;
        update_limit_row(letter, rows[code], !lt_ht || letter >= limits_lt_ht_letter);
    }
    for (std::uint32_t code = 0; code < rows.size(); ++code)
        set_limit_tooltip(table_count, rows[code].lock, code, ch, letter);
    for (const limit_row& row : rows)
        update_limit_table_widgets(letter, row);
}

bool any_limit_checked(const limit_rows& rows)
{
    for (const limit_row& row : rows)
        if (row.enable->isChecked())
            return true;
    return false;
}

// Before 'P', any lock in use counts. From 'P' on, a lock counts only when its row is not placed
// by hand: a checked lock with its hand box checked counts under 'O' but not under 'P'.
bool hot_edit_applies(const limit_rows& rows, char letter)
{
    for (const limit_row& row : rows)
        if (lock_in_use(row) && (letter < limits_by_hand_letter || !(row.hand && row.hand->isChecked())))
            return true;
    return false;
}
