/*
 * Converts between the model's UTF-8 strings and QString, and builds and fills number fields using
 * the default locale's decimal point. It also tidies address text and replaces a view's model.
 * set_view_model closes any open cell editor through close_cell_editor before the old model is
 * deleted, and swaps delegates around the change. The rest convert boost times to Qt at whole
 * seconds, map panel colours and hold the application's override cursor.
 */
#include "gui/framework/gui_helpers.h"

#include "common/text_encoding.h"
#include "gui/framework/delegate.h"
#include "gui/framework/number_validators.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPixmap>
#include <QStringList>

QString to_qstring(const std::string& text)
{
    // The explicit length converts the whole string, including any NUL bytes.
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

std::string to_std_string(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString left_trimmed(const QString& text)
{
    // An empty or all-blank text gives an empty QString.
    for (int i = 0; i < text.size(); ++i)
        if (!text.at(i).isSpace())
            return text.mid(i);
    return QString();
}

QString right_trimmed(const QString& text)
{
    for (int i = text.size() - 1; i >= 0; --i)
        if (!text.at(i).isSpace())
            return text.left(i + 1);
    return QString();
}

QString decimal_regexp(int decimals, int digits)
{
    // Each row adds one more alternative with one digit fewer before the point and one more after
    // it; %1 becomes the locale's decimal point, escaped by the backslash before it.
    static const char* const five[] = {
        R"(^[\+\-]?((\d{1,4}\%1?\d?))?$)",
        R"(^[\+\-]?((\d{1,4}\%1?\d?)|(\d{1,3}\%1?\d{0,2}))?$)",
        R"(^[\+\-]?((\d{1,4}\%1?\d?)|(\d{1,3}\%1?\d{0,2})|(\d{1,2}\%1?\d{0,3}))?$)",
        R"(^[\+\-]?((\d{1,4}\%1?\d?)|(\d{1,3}\%1?\d{0,2})|(\d{1,2}\%1?\d{0,3})|(\d\%1?\d{0,4}))?$)",
    };
    static const char* const four[] = {
        R"(^[\+\-]?((\d{1,3}\%1?\d?))?$)",
        R"(^[\+\-]?((\d{1,3}\%1?\d?)|(\d{1,2}\%1?\d{0,2}))?$)",
        R"(^[\+\-]?((\d{1,3}\%1?\d?)|(\d{1,2}\%1?\d{0,2})|(\d{1,1}\%1?\d{0,3}))?$)",
    };
    // Negative decimals count as 0. Digits other than 4 or 5 use five[3]; for example, decimals 1
    // and digits 4 pick four[1], which accepts "123.4" or "12.34".
    const int d = decimals < 0 ? 0 : decimals;
    const char* pattern = five[3];
    if (digits == 5)
        pattern = five[d < 3 ? d : 3];
    else if (digits == 4)
        pattern = four[d < 2 ? d : 2];
    return QString::fromLatin1(pattern).arg(QLocale().decimalPoint());
}

void set_edit_number(QLineEdit* edit, double v)
{
    edit->setText(edit_number_text(edit, v));
}

QString edit_number_text(const QLineEdit* edit, double v)
{
    // A field without an rx_validator gets 8 significant digits.
    const auto* rx = qobject_cast<const rx_validator*>(edit->validator());
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' counts significant digits: with 3 decimals, 12.3456 shows as "12.3".
    return locale.toString(v, 'g', rx ? rx->decimals() : 8);
}

void set_edit_integer(QLineEdit* edit, int v)
{
    // No locale formatting, so no group separators appear.
    edit->setText(QString::asprintf("%d", v));
}

double edit_number(const QLineEdit* edit)
{
    bool ok = false;
    const double v = QLocale().toDouble(edit->text(), &ok);
    // An empty or unreadable field reads as 0.
    return ok ? v : 0.0;
}

QString normalize_ip_text(const QString& text)
{
    QStringList tokens = text.split(QLatin1Char('.'));
    for (QString& token : tokens) {
        bool ok = false;
        const qlonglong value = token.toLongLong(&ok, 10);
        if (ok && value > 255) {
            token = QStringLiteral("255");
            continue;
        }
        int first = 0;
        while (first < token.size() && token.at(first) == QLatin1Char('0'))
            ++first;
        token = token.mid(first);
        if (token.isEmpty())
            token = QStringLiteral("0");
    }
    return tokens.join(QLatin1Char('.'));
}

void close_cell_editor(QAbstractItemView* view)
{
    QWidget* editor = nullptr;
    QWidget* focus = QApplication::focusWidget();
    // The editor is the viewport's direct child that holds the focus widget, found by climbing
    // from the focus widget.
    if (focus != nullptr && view->viewport()->isAncestorOf(focus)) {
        editor = focus;
        while (editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
    } else if (const QModelIndex current = view->currentIndex(); current.isValid()) {
        // An editor without the keyboard: a list of its own open (a combo's popup), or the
        // focus elsewhere in the window.
        editor = view->indexWidget(current);
    }
    if (editor == nullptr)
        return;
    // The keyboard is handed back only if the editor held it, so focus elsewhere in the window
    // stays where it is.
    const bool had_keyboard = focus != nullptr && (focus == editor || editor->isAncestorOf(focus));
    // closeEditor is a protected slot, reached through the meta-object. NoHint neither commits nor
    // moves to another cell.
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    if (had_keyboard)
        view->setFocus(Qt::OtherFocusReason);
}

void set_view_model(QAbstractItemView* view, QAbstractItemModel* model)
{
    // Without this check, the model being installed would be deleted as the old one.
    if (view->model() == model)
        return;
    QAbstractItemDelegate* kept_delegate = view->itemDelegate();
    // A cell editor is closed first, without writing (the old model goes with what it
    // showed), and the keyboard goes back to the view. Released with the old model, the
    // editor would keep the focus while hidden (a view that moves between cells on Tab answers
    // the focus move for it), and what is typed next would reach an editor on its way out.
    close_cell_editor(view);
    // The view is marked not created and hidden for the swap; its created flag is restored
    // afterwards.
    const bool created = view->testAttribute(Qt::WA_WState_Created);
    view->setAttribute(Qt::WA_WState_Created, false);
    view->hide();
    // No editor of the old delegate may outlive the swap.
    auto* temporary = new delegate(view);
    view->setItemDelegate(temporary);
    QItemSelectionModel* old_selection = view->selectionModel();
    QAbstractItemModel* old_model = view->model();
    view->setModel(model);
    // setModel leaves the old selection model alive, so it is deleted here along with the model
    // the view owned.
    delete old_selection;
    delete old_model;
    // The original delegate returns only after the model is in place, and the temporary one goes
    // last.
    view->setItemDelegate(kept_delegate);
    view->setAttribute(Qt::WA_WState_Created, created);
    view->show();
    delete temporary;
}

QMainWindow* main_window_of(QObject* o)
{
    while (o) {
        if (auto* window = qobject_cast<QMainWindow*>(o))
            return window;
        auto* widget = qobject_cast<QWidget*>(o);
        // Widgets climb by parent widget, other objects by QObject parent.
        o = widget ? widget->parentWidget() : o->parent();
    }
    return nullptr;
}

void show_widgets(const QList<QWidget*>& widgets)
{
    for (QWidget* w : widgets)
        w->show();
}

QDateTime to_qdatetime(const boost::posix_time::ptime& t)
{
    const auto date = t.date();
    const auto time = t.time_of_day();
    // Sub-second parts are dropped, and the result is in local time.
    return QDateTime(QDate(date.year(), date.month(), date.day()),
        QTime(static_cast<int>(time.hours()), static_cast<int>(time.minutes()),
            static_cast<int>(time.seconds())));
}

boost::posix_time::ptime from_qdatetime(const QDateTime& t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    // Milliseconds are dropped.
    return boost::posix_time::ptime(boost::gregorian::date(static_cast<unsigned short>(d.year()),
                                        static_cast<unsigned short>(d.month()),
                                        static_cast<unsigned short>(d.day())),
        boost::posix_time::time_duration(tm.hour(), tm.minute(), tm.second()));
}

QTime to_qtime(const boost::posix_time::time_duration& t)
{
    const long long us = t.total_microseconds();
    // For example, 1h 2m 3.5s gives 3723500000 microseconds, which becomes 1:02:03. A duration of
    // 24 hours or more gives an hour QTime rejects.
    return QTime(static_cast<int>(us / 3600000000LL), static_cast<int>(us / 60000000LL % 60),
        static_cast<int>(us / 1000000LL % 60));
}

void set_busy_cursor(bool autosave)
{
    // The autosave cursor comes from the application's resources.
    if (autosave)
        QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/images/autosave.png"))));
    else
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

busy_cursor::~busy_cursor()
{
    // Override cursors stack, so nested busy_cursor scopes each undo only their own.
    QApplication::restoreOverrideCursor();
}

QColor color565_to_qcolor(std::uint16_t colour)
{
    // The colour is always fully opaque.
    return QColor(color565_red(colour), color565_green(colour), color565_blue(colour), 255);
}

std::uint16_t color565_from_qcolor(const QColor& colour)
{
    return color565_from_rgb(colour.red(), colour.green(), colour.blue());
}
