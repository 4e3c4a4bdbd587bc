#include "support/gui_scripted_prompt.h"

#include <gtest/gtest.h>

namespace test {

scripted_prompt::scripted_prompt()
{
    prompt::install(this);
}

scripted_prompt::~scripted_prompt()
{
    prompt::install(nullptr);
    EXPECT_TRUE(files_.empty()) << "file answers left unused";
    EXPECT_TRUE(colours_.empty()) << "colour answers left unused";
    EXPECT_TRUE(images_.empty()) << "library image answers left unused";
}

QString scripted_prompt::open_file_name(QWidget*, const QString& caption, const QString&, const QString&)
{
    asked_.push_back("open_file_name: " + caption.toStdString());
    if (while_open)
        while_open();
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file question: " << caption.toStdString();
        return QString();
    }
    QString answer = files_.front();
    files_.pop_front();
    return answer;
}

QColor scripted_prompt::colour(QWidget*, const QColor&, const QString& title)
{
    asked_.push_back("colour: " + title.toStdString());
    if (while_open)
        while_open();
    if (colours_.empty()) {
        ADD_FAILURE() << "unexpected colour question: " << title.toStdString();
        return QColor();
    }
    QColor answer = colours_.front();
    colours_.pop_front();
    return answer;
}

QString scripted_prompt::library_image(QWidget*, const QString& current, panel*)
{
    asked_.push_back("library_image: " + current.toStdString());
    if (while_open)
        while_open();
    if (images_.empty()) {
        ADD_FAILURE() << "unexpected library image question";
        return QString();
    }
    QString answer = images_.front();
    images_.pop_front();
    return answer;
}

} // namespace test
