#include "OrderTransfer.h"

// First cut: the declarations the sending run builds on; the bodies follow.

DialUpSession::~DialUpSession()
{
    hangUp();
}

bool DialUpSession::connect(const QString &entry, QString *error)
{
    (void)entry;
    (void)error;
    return false;
}

void DialUpSession::hangUp()
{
    m_dialled = false;
}

OrderTransferResult TransferOrderFile(const QString &sentList, OrderTransferContext &context)
{
    (void)sentList;
    if (context.finish)
        context.finish();
    return {};
}

bool MarkOrdersSent(DbConnection &, const QString &, const QString &, OrderTransferView &, const QDate &)
{
    return false;
}

int CompletePendingMarks(DbConnection &, OrderTransferView &)
{
    return 0;
}

bool BuildBIRVOrder(const GoodsOrderRow &, const QString &, const QDate &, QByteArray &, QString *)
{
    return false;
}

bool SaveGoodsOrderDocument(DbConnection &, qint64, OrderTransferView &)
{
    return false;
}

bool SendGoodsOrder(qint64, OrderTransferContext &)
{
    return false;
}

bool SetGoodsSendInfo(DbConnection &, const QString &, const QString &, OrderTransferView &, const QDate &)
{
    return false;
}

void MarkGoodsOrdersSent(const QString &, OrderTransferView &)
{
}
