/*
 * Builds the drag payloads. A reference carries its text plus one advertised kind format derived
 * from its group code. A subprogram advertises only SUB, and a block carries its algorithm's
 * caption. unit_mime_formats turns a mask of kind bits into the same format names, so acceptors
 * list exactly what sources advertise.
 */
#include "gui/framework/mime_data.h"

#include "gui/framework/gui_helpers.h"
#include "zelta7/program/block_type.h"

namespace {

struct kind_word {
    int bit;
    const char* word;
};

// The order of unit_mime_formats, which acceptors' format lists follow.
const kind_word kind_words[] = {
    { mime_di, "di" }, { mime_ai, "ai" }, { mime_do, "do" }, { mime_ao, "ao" },
    { mime_di_gr, "di_gr" }, { mime_do_gr, "do_gr" }, { mime_ai_gr, "ai_gr" }, { mime_ao_gr, "ao_gr" },
    { mime_reg, "reg" }, { mime_tbl, "tbl" }, { mime_task, "task" },
};

QString format_of(const char* word)
{
    return unit_mime_prefix() + QLatin1String(word);
}

// The kind word a reference advertises; null for references no acceptor takes.
const char* kind_of(const cnumber& ref)
{
    static const char* const groups[] = { "di_gr", "ai_gr", "do_gr", "ao_gr" };
    static const char* const channels[] = { "di", "ai", "do", "ao" };
    if (ref.group < cnumber::channel_codes)
        return (ref.index == cnumber::none ? groups : channels)[ref.group / 40];
    switch (ref.group) {
    case cnumber::regulator_code: return "reg";
    case cnumber::table_code: return "tbl";
    case cnumber::task_code: return "task";
    default: return nullptr;
    }
}

} // namespace

const QString& unit_mime_prefix()
{
    static const QString prefix = QStringLiteral("text/x-zcfg7-");
    return prefix;
}

QStringList unit_mime_formats(int mask)
{
    QStringList result;
    for (const kind_word& k : kind_words)
        if (mask & k.bit)
            result << format_of(k.word);
    return result;
}

unit_mime_data::unit_mime_data(const cnumber& ref) : ref_(ref)
{
    setText(to_qstring(ref.to_text()));
}

QStringList unit_mime_data::formats() const
{
    // Keeps the base list, which includes text/plain from setText, and adds a kind name that has
    // no data behind it.
    QStringList result = QMimeData::formats();
    if (const char* word = kind_of(ref_))
        result << format_of(word);
    return result;
}

group_mime_data::group_mime_data(std::int32_t index, const QString& caption, const unit* source)
    : index_(index), source_(source)
{
    setText(caption);
}

QStringList group_mime_data::formats() const
{
    // Replaces the base list, so text/plain is not advertised even though the caption is set as
    // text.
    return QStringList { QStringLiteral("SUB") };
}

block_mime_data::block_mime_data(std::uint32_t algorithm) : algorithm_(algorithm)
{
    setText(to_qstring(tagged_enum<block_type_definition>::caption(algorithm)));
}
