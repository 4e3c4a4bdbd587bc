// The four margins along the left edge of the code editor, from left to right: debug values,
// break points, line numbers and folds. Each is as wide as the editor says and hands its
// painting, and its clicks, to the editor.
#pragma once

#include <QWidget>

class sub_code_editor;

class code_margin : public QWidget {
    Q_OBJECT
public:
    explicit code_margin(sub_code_editor* editor);
    QSize sizeHint() const override;

    sub_code_editor* const editor;

protected:
    virtual int margin_width() const = 0;
};

class LineValueArea : public code_margin {
    Q_OBJECT
public:
    using code_margin::code_margin;

protected:
    int margin_width() const override;
    void paintEvent(QPaintEvent* event) override;
    // The values have their tooltips in the text, not here.
    bool event(QEvent* event) override;
};

class LinePointArea : public code_margin {
    Q_OBJECT
public:
    explicit LinePointArea(sub_code_editor* editor);

protected:
    int margin_width() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class LineNumberArea : public code_margin {
    Q_OBJECT
public:
    using code_margin::code_margin;

protected:
    int margin_width() const override;
    void paintEvent(QPaintEvent* event) override;
};

class LineWrapArea : public code_margin {
    Q_OBJECT
public:
    explicit LineWrapArea(sub_code_editor* editor);

protected:
    int margin_width() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
