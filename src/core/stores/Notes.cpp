#include "core/stores/Notes.h"

namespace Notes {

namespace {

QList<Note> run(Query &query, bool *failed)
{
    QList<Note> found;
    const bool ok = query.exec();
    if (failed)
        *failed = !ok;
    if (!ok)
        return found;
    while (query.next()) {
        found.append({query.value(QStringLiteral("Codice_nota")).toLongLong(),
                      query.text(QStringLiteral("Tipo_nota")),
                      query.text(QStringLiteral("data_nota")),
                      query.text(QStringLiteral("Testo_nota"))});
    }
    return found;
}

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

QList<Note> all(const Connection &db, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Agendanote ORDER BY Codice_nota"));
    return run(query, failed);
}

QList<Note> ofDay(const Connection &db, const QString &day, bool *failed)
{
    Query query(db, QStringLiteral("SELECT * FROM Agendanote WHERE data_nota = :day "
                                   "ORDER BY Codice_nota"));
    query.bind(QStringLiteral(":day"), day);
    return run(query, failed);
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
