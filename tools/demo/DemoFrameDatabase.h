#pragma once

#include <QString>

// The supplier frame database of the demo folder (FrameDB_SUP.xml in the
// brand's folder): a few standard shapes a measurement can name, each with
// its tracer record in storage form and its box. Returns the file's path;
// throws std::runtime_error when it cannot be written.
QString WriteDemoFrameDatabase(const QString &brandFolder);
