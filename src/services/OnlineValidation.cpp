/*
 * Sends one order to the public service for validation and shows the errors it returns. run()
 * drives the view through its steps: it builds and saves the request, calls the service, saves the
 * answer and hands it to ValidationErrorList, which turns it into lines. The run is synchronous,
 * so the view is asked to process events between the stages.
 */
#include "OnlineValidation.h"

#include "Helpers.h"
#include "IZK4PublicSOAP.h"
#include "Init.h"
#include "IoError.h"
#include "ServiceText.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Replaces the file only once the whole text is written.
void saveText(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // The tests run left to right, so a failed open or a short write does not reach commit and the
    // former file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(u"%1 cannot be written: %2"_s.arg(path, file.errorString()));
}

} // namespace

QString OnlineValidation::requestFile()
{
    return Init::ProgramDir + u"/VALI.XML"_s;
}

QString OnlineValidation::answerFile()
{
    return Init::ProgramDir + u"/VALIRESU.XML"_s;
}

QStringList ValidationErrorList(const QString &answer)
{
    // an answer with a document type declaration is refused before anything
    // of it is expanded
    QXmlStreamReader scan(answer);
    // atEnd also turns true on a parse error, so the loop ends on broken input and hasError
    // decides afterwards.
    while (!scan.atEnd()) {
        if (scan.readNext() == QXmlStreamReader::DTD)
            throw std::runtime_error("the answer carries a document type declaration");
    }
    if (scan.hasError())
        throw std::runtime_error("the answer is no XML: " + scan.errorString().toStdString());
    QDomDocument document;
    QString message;
    if (!document.setContent(answer, &message))
        throw std::runtime_error("the answer is no XML: " + message.toStdString());
    const QDomElement validate = FindNodeByName(document, u"ValidateB2B"_s);
    const QDomElement list = FindNodeByName(validate, u"errorlist"_s);
    if (validate.isNull() || list.isNull())
        throw std::runtime_error("the answer has no ValidateB2B/errorlist");
    QStringList errors;
    for (QDomElement child = list.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        errors.append(DecodeServiceText(GetNodeText(child)));
    return errors;
}

void OnlineValidation::run(const std::function<QString()> &buildRequest)
{
    m_view.reset();
    const auto service = GetIZK4PublicSOAP(true);
    const QString request = buildRequest();
    m_view.stepEnded(1, true);
    m_view.processEvents();
    // Stands outside the try block, so an IoError here leaves run() instead of marking a step.
    saveText(requestFile(), request.toUtf8());
    try {
        const QString answer = service->ValidateB2B_3(Init::ActiveSupplier, request, 1);
        m_view.stepEnded(2, true);
        // the answer as it came, in the form it travelled in
        saveText(answerFile(), answer.toUtf8() + "\r\n");
        // The answer is on disk before it is parsed, so one that cannot be read is kept too.
        const QStringList errors = ValidationErrorList(answer);
        m_view.processEvents();
        for (const QString &error : errors)
            m_view.addLine(error);
        m_view.processEvents();
        m_view.stepEnded(3, errors.isEmpty());
    } catch (const std::exception &) {
        // Step 2 may already be shown as passed; this overrides it.
        m_view.stepEnded(2, false);
        m_view.stepEnded(3, false);
    }
}
