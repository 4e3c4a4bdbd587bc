/*
 * Asks Qt's installed translator for the text in its context and converts the QString result to a
 * UTF-8 std::string.
 */
#include "common/translation.h"

#include <QCoreApplication>

std::string tr_utf8(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text).toUtf8().toStdString();
}
