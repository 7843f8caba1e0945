#include "core/stores/Notes.h"

namespace Notes {

Note fromRow(const Query &row)
{
    return {row.value(QStringLiteral("Codice_nota")).toLongLong(),
            row.text(QStringLiteral("Tipo_nota")), row.text(QStringLiteral("data_nota")),
            row.text(QStringLiteral("Testo_nota"))};
}

namespace {

ListQuery listQuery()
{
    ListQuery query{QStringLiteral("Agendanote"),
                    {QStringLiteral("Codice_nota"), QStringLiteral("Tipo_nota"),
                     QStringLiteral("data_nota"), QStringLiteral("Testo_nota")},
                    {QStringLiteral("Codice_nota")}};
    query.texts = {[](const QVariant &code) { return QString::number(code.toLongLong()); }};
    return query;
}

} // namespace

qint64 insert(const Connection &db, const Note &note)
{
    return Sql::insert(db, QStringLiteral("Agendanote"),
                       {
                           {QStringLiteral("Tipo_nota"), note.type},
                           {QStringLiteral("data_nota"), note.day},
                           {QStringLiteral("Testo_nota"), note.text},
                       });
}

std::unique_ptr<ListRows> allRows(const ListRows::Sizes &sizes)
{
    return ListRows::open(listQuery(), sizes);
}

std::unique_ptr<ListRows> ofDayRows(const QString &day, const ListRows::Sizes &sizes)
{
    ListQuery query = listQuery();
    query.where = QStringLiteral("data_nota = :day");
    query.values = {{QStringLiteral(":day"), day}};
    return ListRows::open(query, sizes);
}

} // namespace Notes
