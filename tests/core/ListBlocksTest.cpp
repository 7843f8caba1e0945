#include "core/db/ListBlocks.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// A block of one row whose cell names its index.
ListBlock blockOf(qsizetype index)
{
    ListBlock block;
    block.rows.append({QString::number(index)});
    block.firstKey = {qlonglong(index * 10)};
    block.lastKey = {qlonglong(index * 10 + 9)};
    return block;
}

QList<qsizetype> keptOf(const ListBlocks &blocks, qsizetype upTo)
{
    QList<qsizetype> kept;
    for (qsizetype index = 0; index <= upTo; ++index)
        if (blocks.find(index))
            kept << index;
    return kept;
}

} // namespace

// The blocks a long list keeps in memory, apart from any engine.
class ListBlocksTest : public QObject
{
    Q_OBJECT

private slots:
    // Blocks put in this order, at most `kept` of them: the farthest from the one put last go.
    void farthestBlocksGoFirst_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QList<qsizetype>>("put");
        QTest::addColumn<QList<qsizetype>>("left");
        QTest::newRow("within the number kept")
            << 3 << QList<qsizetype>{0, 1, 2} << QList<qsizetype>{0, 1, 2};
        QTest::newRow("scrolling down drops the top")
            << 3 << QList<qsizetype>{0, 1, 2, 3, 4} << QList<qsizetype>{2, 3, 4};
        QTest::newRow("scrolling up drops the bottom")
            << 3 << QList<qsizetype>{9, 8, 7, 6} << QList<qsizetype>{6, 7, 8};
        QTest::newRow("a jump to the end keeps the nearer end")
            << 3 << QList<qsizetype>{0, 1, 2, 50} << QList<qsizetype>{1, 2, 50};
        QTest::newRow("back to the top after the end")
            << 2 << QList<qsizetype>{0, 50, 1} << QList<qsizetype>{0, 1};
        QTest::newRow("the block just put stays, even kept none")
            << 0 << QList<qsizetype>{4, 7} << QList<qsizetype>{7};
    }
    void farthestBlocksGoFirst()
    {
        QFETCH(int, kept);
        QFETCH(QList<qsizetype>, put);
        QFETCH(QList<qsizetype>, left);
        ListBlocks blocks;
        blocks.setKept(static_cast<std::size_t>(kept));
        for (const qsizetype index : put) {
            const ListBlock &placed = blocks.put(index, blockOf(index));
            QCOMPARE(placed.rows.cell(0, 0), QString::number(index));
        }
        QCOMPARE(keptOf(blocks, 60), left);
        QCOMPARE(blocks.size(), static_cast<std::size_t>(left.size()));
    }

    // The block asked for last is answered without a search; once dropped it is not answered
    // from that shortcut any more.
    void droppedBlockIsNotFoundAgain()
    {
        ListBlocks blocks;
        blocks.setKept(1);
        blocks.put(0, blockOf(0));
        QVERIFY(blocks.find(0));
        blocks.put(1, blockOf(1));
        QVERIFY(!blocks.find(0));
        QCOMPARE(blocks.find(1)->rows.cell(0, 0), QString("1"));
        blocks.clear();
        QVERIFY(!blocks.find(1));
        QCOMPARE(blocks.size(), std::size_t(0));
    }

    // A block read forwards is shown backwards: rows and keys change places.
    void reversedBlock()
    {
        ListBlock block;
        block.rows.append({"a", "1"});
        block.rows.append({"b"});
        block.rows.append({"c", "3"});
        block.firstKey = {QString("a")};
        block.lastKey = {QString("c")};
        const ListBlock turned = block.reversed();
        QCOMPARE(turned.rows.size(), 3);
        QCOMPARE(turned.rows.row(0), (QStringList{"c", "3"}));
        QCOMPARE(turned.rows.row(1), (QStringList{"b"}));
        QCOMPARE(turned.rows.row(2), (QStringList{"a", "1"}));
        QCOMPARE(turned.firstKey, (QVariantList{QString("c")}));
        QCOMPARE(turned.lastKey, (QVariantList{QString("a")}));
    }
};

ZAMPALOG_TEST(ListBlocksTest)
#include "ListBlocksTest.moc"
