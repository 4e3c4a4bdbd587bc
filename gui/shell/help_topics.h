// Which help page belongs to an object of the project tree.
#pragma once

#include <QString>
#include <QStringList>

class unit;

// The topic of the object's help page; empty for the start page (no object, or one of a
// class, panel type or subprogram view without a page of its own).
QString help_topic_of(const unit* u);

// Every topic help_topic_of can give, each once, in the order of its table.
QStringList help_topics();
