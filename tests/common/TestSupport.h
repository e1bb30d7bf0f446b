#pragma once

#include <QByteArray>
#include <QString>

// A fixture file below tests/data.
QString testDataPath(const QString &relative);
// Where a test keeps what a reader may want to look at afterwards
// (screenshots, rendered sheets); the folder exists.
QString artifactPath(const QString &name);

// How long a test waits at most for an event it needs (a signal, a window
// state, a file, a peer's answer): generous, since CI shares its machine
// with other jobs, and multiplied by ZK_TEST_TIMEOUT_SCALE (a number,
// default 1) where a machine is slower still. A wait that ends early on
// the event costs nothing; only a test that is about to fail waits it out.
int waitCeilingMs(int baseMs = 30000);
double testTimeoutScale();

QByteArray readFileBytes(const QString &path);
void writeFileBytes(const QString &path, const QByteArray &bytes);
