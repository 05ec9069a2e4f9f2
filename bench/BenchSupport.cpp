#include "BenchSupport.h"

#include "platform/db/SchemaLoader.h"

#include <QStringList>
#include <QTextStream>

namespace arvo::bench {

int argument(int argc, char* argv[], int index, int fallback)
{
    return argc > index ? QString::fromLatin1(argv[index]).toInt() : fallback;
}

BenchDatabase::BenchDatabase()
    : m_dir(QStringLiteral("/tmp/arvo-bench-XXXXXX")),
      m_server(m_dir.filePath(QStringLiteral("db")), PrivateServer::Options{false, 0})
{
}

bool BenchDatabase::open(QTextStream& out)
{
    if (auto st = m_server.start(); !st) {
        out << st.error().text() << "\n";
        return false;
    }
    auto db = Db::connect(m_server.settings(), QStringLiteral("bench"));
    if (!db || !createDatabaseFromSchema(*db, QStringLiteral("bench"))) {
        out << "no database\n";
        return false;
    }
    m_db = std::move(db.value());
    return true;
}

void bulkInsert(Db& db, const QString& head, int first, int last,
                const std::function<QString(int)>& row, int batch)
{
    QStringList values;
    for (int i = first; i <= last; ++i) {
        values << row(i);
        if (values.size() == batch || i == last) {
            if (auto st = db.execRaw(head + values.join(QLatin1Char(','))); !st)
                qFatal("%s", qPrintable(st.error().text()));
            values.clear();
        }
    }
}

} // namespace arvo::bench
