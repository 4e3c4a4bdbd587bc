// A combo box of named colours with a last entry that asks for any other colour. A colour
// taken from that question is reduced to the panels' 5-6-5 grid, listed under its name when
// it is new, and chosen.
#pragma once

#include <QColor>
#include <QComboBox>

class QwwColorComboBox : public QComboBox {
    Q_OBJECT
public:
    // False while the colour question of any colour combo box is open.
    static bool idle;

    explicit QwwColorComboBox(QWidget* parent = nullptr);

    // Lists c under name unless the list holds c already.
    void addColor(const QColor& c, const QString& name);
    // The list's entry of c; -1 when c is not listed.
    int findColor(const QColor& c) const;
    QColor currentColor() const;
    // Chooses c, listing it under its hexadecimal name when it is new.
    void setCurrentColor(const QColor& c);
    QColor color(int index) const;
    bool isColorDialogEnabled() const { return dialog_enabled_; }
    void setColorDialogEnabled(bool on);

    // The colour c as a panel shows it: each component cut to its 5, 6 or 5 bits and widened
    // back.
    static QColor reduced(const QColor& c);
    static QString color_name(const QColor& c);

private:
    void on_activated(int index);
    int dialog_index() const;

    bool dialog_enabled_ = false;
    int last_index_ = -1;
};
