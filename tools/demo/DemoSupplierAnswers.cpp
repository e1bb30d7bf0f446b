/*
 * Turns the demo orders of a day into the XML batch of status changes and stores it as an answer
 * file. WriteDemoSupplierAnswers gets the text from DemoOrderStatusAnswer, which calls DemoOrders
 * again instead of reading the database. The references therefore match orders that were stored
 * from that list with their KOMMNR unchanged.
 */
#include "DemoSupplierAnswers.h"

#include "DemoOrders.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

#include <stdexcept>

using namespace Qt::StringLiterals;

QString DemoOrderStatusAnswer(const QDate &today)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(u"GetOrderStatusIncrementalWithConfirmation"_s);
    writer.writeTextElement(u"ConfirmationId"_s, u"DEMO-"_s + today.toString(u"yyyyMMdd"_s));
    writer.writeStartElement(u"items"_s);
    int item = 0;
    for (const QVariantMap &order : DemoOrders(today)) {
        if (order.value(u"STATUS"_s).toString() != u"S"_s)
            continue;
        const QString reference = order.value(u"KOMMNR"_s).toString();
        writer.writeStartElement(u"item"_s);
        writer.writeTextElement(u"referenceNo"_s, reference);
        writer.writeTextElement(u"orderStatus"_s, u"DISPATCHED"_s);
        // Counted up before use, so the first item gets NV-700101.
        writer.writeTextElement(u"confirmedOrderId"_s, u"NV-%1"_s.arg(700100 + ++item));
        writer.writeTextElement(u"estimatedDeliveryDate"_s, today.addDays(1).toString(u"dd.MM.yyyy"_s));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

void WriteDemoSupplierAnswers(const QString &answersFolder, const QDate &today)
{
    // The result is not looked at: a folder that could not be made shows as a failed open below.
    QDir().mkpath(answersFolder);
    const QString path = QDir(answersFolder).filePath(u"ITQCalcService.GetOrderStatusIncrementalWithConfirmation.txt"_s);
    QFile file(path);
    const QByteArray bytes = DemoOrderStatusAnswer(today).toUtf8();
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}
