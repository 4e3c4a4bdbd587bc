// One text that the device shows as a few fixed-width lines, edited as a column of line
// edits: cut into pieces of the line length when set, joined back padded when read. Only the
// enabled lines take part. Each line is a panel line (panel_line.h): a control character
// typed, pasted or set into one shows as the blank the device shows.
#pragma once

#include <QFrame>

class QLineEdit;

class MultiLineEdit : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int lines READ lines WRITE set_lines)
    Q_PROPERTY(int enabled_lines READ enabled_lines WRITE set_enabled_lines)
    Q_PROPERTY(int line_size READ line_size WRITE set_max_length)
public:
    explicit MultiLineEdit(QWidget* parent = nullptr);

    int lines() const;
    void set_lines(int n);
    int enabled_lines() const { return enabled_lines_; }
    void set_enabled_lines(int k);
    int line_size() const;
    void set_max_length(int n);

    void set_text(const QString& text);
    QString text() const;

    QLineEdit* line(int i) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void textEdited(const QString& text);

private:
    int enabled_lines_ = 1;
};
