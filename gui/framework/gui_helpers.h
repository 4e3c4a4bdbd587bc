// Small functions every page, dialog and model of the editor shares: text conversions between
// the model's UTF-8 strings and Qt, number and address fields, installing a model on a view,
// time conversions and the busy cursor.
#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>
#include <string>

class QAbstractItemModel;
class QColor;
class QAbstractItemView;
class QLineEdit;
class QMainWindow;
class QObject;
class QWidget;

QString to_qstring(const std::string& text);
std::string to_std_string(const QString& text);
QString left_trimmed(const QString& text);
QString right_trimmed(const QString& text);

// The pattern of an optionally signed decimal number of at most `digits` digits, at most
// decimals + 1 of them after the locale's decimal point.
QString decimal_regexp(int decimals, int digits);

// Writes v with as many significant digits as the field's rx_validator has decimals.
void set_edit_number(QLineEdit* edit, double v);
// The text set_edit_number writes for v into the field.
QString edit_number_text(const QLineEdit* edit, double v);
void set_edit_integer(QLineEdit* edit, int v);
// The field's text as a number of the default locale; 0 when it is not one.
double edit_number(const QLineEdit* edit);

// Each dot-separated part capped at 255 and stripped of leading zeros (empty parts become 0).
QString normalize_ip_text(const QString& text);

// Closes the cell editor open in the view (the one holding the keyboard, else the current
// cell's) without writing it into the model, and gives the keyboard it held back to the view.
// Whoever is about to replace or remove what a view's rows show calls it first: an editor left
// open would be written into, or fill itself from, objects on their way out.
void close_cell_editor(QAbstractItemView* view);

// Installs the model on the view, which takes it: the view's previous model and selection
// model are deleted. Installing the model the view already shows does nothing.
void set_view_model(QAbstractItemView* view, QAbstractItemModel* model);

// The first QMainWindow among o and its parent widgets; null when there is none.
QMainWindow* main_window_of(QObject* o);
void show_widgets(const QList<QWidget*>& widgets);

QDateTime to_qdatetime(const boost::posix_time::ptime& t);
boost::posix_time::ptime from_qdatetime(const QDateTime& t);
QTime to_qtime(const boost::posix_time::time_duration& t);

// A panel colour word (red in the low five bits) as a colour to paint, a field at its maximum
// widened to 255; and a colour cut back to the word.
QColor color565_to_qcolor(std::uint16_t colour);
std::uint16_t color565_from_qcolor(const QColor& colour);

// The application's override cursor: the wait cursor, or the auto-save picture while the
// project is being saved in the background.
void set_busy_cursor(bool autosave);

// The busy cursor for a scope, taken back on every way out.
class busy_cursor {
public:
    explicit busy_cursor(bool autosave = false) { set_busy_cursor(autosave); }
    ~busy_cursor();
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;
};
