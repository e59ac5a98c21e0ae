#include "platform/print/printqueue.h"

#include <cups/cups.h>

namespace pv::print {

namespace {
// The administrator's note on the queue (for example why it rejects jobs).
QString stateMessage(const char *printerUri)
{
    if (!printerUri)
        return {};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-state-message");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"); // takes the request
    QString message;
    if (response) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            message = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
        ippDelete(response);
    }
    return message;
}
} // namespace

QString queueRefusal(const QString &printerName)
{
    // A queue name may carry an instance: "queue/instance".
    const QByteArray queue = printerName.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = printerName.section(u'/', 1).toLocal8Bit();
    if (queue.isEmpty())
        return QStringLiteral("no printer is chosen");
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
            return QStringLiteral("the printer is no longer installed");
        return QStringLiteral("the print system did not answer (%1)").arg(QString::fromLocal8Bit(cupsLastErrorString()));
    }
    QString why;
    const char *accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && qstrcmp(accepting, "false") == 0) {
        why = QStringLiteral("the printer is set to refuse jobs");
        const QString reason = stateMessage(cupsGetOption("printer-uri-supported", dest->num_options, dest->options));
        if (!reason.isEmpty())
            why += QStringLiteral(" (%1)").arg(reason);
    }
    cupsFreeDests(1, dest);
    return why;
}

QString lastSubmissionRefusal()
{
    // The print engine hands a finished job to the print system with the
    // same library on this thread, and its answer stays readable here.
    if (cupsLastError() < IPP_STATUS_ERROR_BAD_REQUEST)
        return {};
    const QString text = QString::fromLocal8Bit(cupsLastErrorString()).trimmed();
    return text.isEmpty() ? QStringLiteral("the print system refused it") : text;
}

} // namespace pv::print
