#pragma once

// What a command leaves behind once it is done: the QObjects alive, counted as Qt makes and destroys
// them, and the bytes the C library has handed out and not had back. A window opened and closed, or a
// batch run, many times over must leave both where they were after the first few.

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTest>

#include <functional>
#include <malloc.h>

// Qt's table of hooks for debugging tools: slot 3 is called with every QObject made, slot 4 with every
// QObject destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace tv::test {

class Leftovers
{
public:
    Leftovers()
    {
        if (qtHookData[0] < 1 || qtHookData[1] < 5 || qtHookData[3] || qtHookData[4])
            return; // another tool holds the hooks
        const QMutexLocker lock(&mutex());
        alive().clear();
        qtHookData[3] = reinterpret_cast<quintptr>(&made);
        qtHookData[4] = reinterpret_cast<quintptr>(&destroyed);
        m_counting = true;
    }
    ~Leftovers()
    {
        if (!m_counting)
            return;
        const QMutexLocker lock(&mutex());
        qtHookData[3] = 0;
        qtHookData[4] = 0;
        alive().clear();
    }
    Leftovers(const Leftovers &) = delete;
    Leftovers &operator=(const Leftovers &) = delete;

    bool counting() const { return m_counting; }

    // Deletes what was left to be deleted later and runs the pending events, so that only what is still
    // held counts.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // The objects made since the counting began and still alive, by class.
    QMap<QString, int> objects() const
    {
        QMap<QString, int> byClass;
        const QMutexLocker lock(&mutex());
        for (QObject *o : alive())
            ++byClass[QString::fromLatin1(o->metaObject()->className())];
        return byClass;
    }

    static qsizetype heapBytes() { return qsizetype(mallinfo2().uordblks); }

private:
    static QSet<QObject *> &alive()
    {
        static QSet<QObject *> set;
        return set;
    }
    // The network transfers make and destroy objects in threads of their own.
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static void made(QObject *o)
    {
        const QMutexLocker lock(&mutex());
        alive().insert(o);
    }
    static void destroyed(QObject *o)
    {
        const QMutexLocker lock(&mutex());
        alive().remove(o);
    }

    bool m_counting = false;
};

// What `rounds` more rounds leave behind once `warmUp` rounds have filled whatever caches fill once: every
// object made meanwhile is gone again, and the heap has grown by less than bytesPerRound a round.
inline void VerifyRoundsLeaveNothing(const std::function<void()> &round, int warmUp, int rounds,
                                     qsizetype bytesPerRound)
{
    Leftovers census;
    QVERIFY(census.counting());
    for (int i = 0; i < warmUp; ++i) {
        round();
        Leftovers::settle();
    }
    const QMap<QString, int> objects = census.objects();
    const qsizetype heap = Leftovers::heapBytes();
    for (int i = 0; i < rounds; ++i) {
        round();
        Leftovers::settle();
    }
    QCOMPARE(census.objects(), objects);
    const qsizetype grown = Leftovers::heapBytes() - heap;
    QVERIFY2(grown < rounds * bytesPerRound,
             qPrintable(QStringLiteral("%1 bytes in %2 rounds").arg(grown).arg(rounds)));
}

} // namespace tv::test
