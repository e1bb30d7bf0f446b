#pragma once

#include "OmaDataSet.h"
#include "OmaReader.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// The data set of the Huvitz dialect of OMA: radii as differences with an
// angle for every point (trace format 5), and private labels for
// circumference, front curve, frame PD, wrap angle and layout, each with its
// own scale. Read with the dialect's reader; bounded as OmaDataSet is.
class OmaDataSetHuvitz
{
public:
    static constexpr int MaxValues = 4096;
    static constexpr int FullTurn = 62832; // angles in ten-thousandths of a radian

    OmaDataSetHuvitz();

    void reset();
    // As OmaDataSet::feed.
    int feed(const QByteArray &text);
    // As OmaDataSet::processRecord.
    int processRecord();

    const OmaTraceFormat *currentFormat() const { return m_format ? &*m_format : nullptr; }

    int currentSide = -1;
    int radiusIndex = 0;
    int angleIndex = 0;
    int zIndex = 0;
    OmaReader reader{OmaReader::Dialect::Huvitz};
    int requestKind = 99;
    int answerMode = 0;
    QByteArray requestText;
    QByteArray VEN, MODEL, OMAV, MNAME, MID, DEF, JOB;
    int deviceKind = 99;
    float circRight = 0, circLeft = 0;
    float wrapRight = 0, wrapLeft = 0;
    float layout = 0;
    float fpd = 0;
    float fcRight = 0, fcLeft = 0;
    int ftype = 0;
    float hboxRight = 0, hboxLeft = 0;
    float vboxRight = 0, vboxLeft = 0;
    bool rightPresent = false, leftPresent = false;
    std::vector<std::int32_t> rightRadii, leftRadii;
    std::vector<std::int32_t> rightAngles, leftAngles;
    int radiusCount = 0;
    std::vector<std::int32_t> rightZ, leftZ;
    int zCount = 0;

private:
    int readTraceFormat(int kind);
    void readAngles();
    void readRadii();
    void readZ();
    void readBox(float &right, float &left);

    std::optional<OmaTraceFormat> m_format;
};
