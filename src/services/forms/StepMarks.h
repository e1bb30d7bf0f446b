#pragma once

#include <QPixmap>

// The round mark of a step that ended: a green tick for OK, a red cross
// for failed.
QPixmap StepMarkPicture(bool ok);
