/*
 * Holds the fields of one outgoing message for MimeWriter to read. Because the object getters are
 * non-const, reading a property can change the message. A setter given a null pointer leaves the
 * slot empty, so the next read fills it again. CheckMailAddr stands apart from the fields and
 * checks the form of a single address.
 */
#pragma once

#include "smtp/Attachs.h"
#include "smtp/Contact.h"
#include "smtp/Contacts.h"
#include "smtp/Enums.h"

#include <QString>

#include <memory>

namespace Qpx {

// One outgoing e-mail. Object properties are created empty on first read; a setter stores the
// caller's object itself, so both sides see later changes.
class Message {
public:
    void CustomSender(std::shared_ptr<Contact> value) { m_customSender = std::move(value); }
    std::shared_ptr<Contact> CustomSender() { return made(m_customSender); }
    void ReceiptReceiver(std::shared_ptr<Contact> value) { m_receiptReceiver = std::move(value); }
    std::shared_ptr<Contact> ReceiptReceiver() { return made(m_receiptReceiver); }
    void ReplyTo(std::shared_ptr<Contact> value) { m_replyTo = std::move(value); }
    std::shared_ptr<Contact> ReplyTo() { return made(m_replyTo); }
    void Receivers(std::shared_ptr<Contacts> value) { m_receivers = std::move(value); }
    // HeaderParts writes "undisclosed-recipients:;" when no receiver has an address, and writes no
    // header line from BCC.
    std::shared_ptr<Contacts> Receivers() { return made(m_receivers); }
    void CC(std::shared_ptr<Contacts> value) { m_cc = std::move(value); }
    std::shared_ptr<Contacts> CC() { return made(m_cc); }
    void BCC(std::shared_ptr<Contacts> value) { m_bcc = std::move(value); }
    std::shared_ptr<Contacts> BCC() { return made(m_bcc); }
    void Attachs(std::shared_ptr<Qpx::Attachs> value) { m_attachs = std::move(value); }
    std::shared_ptr<Qpx::Attachs> Attachs() { return made(m_attachs); }
    void DateTime(const QString& value) { m_dateTime = value; }
    QString DateTime() const { return m_dateTime; }
    void SenderAddress(const QString& value) { m_senderAddress = value; }
    QString SenderAddress() const { return m_senderAddress; }
    void Subject(const QString& value) { m_subject = value; }
    QString Subject() const { return m_subject; }
    // MimeWriter::Write for an HTML message stores back the content after its pictures, background
    // and sound are taken and local references dropped, so the message changes once written.
    void Content(const QString& value) { m_content = value; }
    QString Content() const { return m_content; }
    // "UTF-8" while the stored text is empty or blanks only.
    void CharSet(const QString& value) { m_charSet = value; }
    QString CharSet() const;
    void MsgType(enuMsgType value) { m_msgType = value; }
    enuMsgType MsgType() const { return m_msgType; }
    // "3" (normal) while the stored text is empty or blanks only.
    void Priority(const QString& value) { m_priority = value; }
    QString Priority() const;
    // When set, MimeWriter adds Disposition-Notification-To, addressed to ReceiptReceiver or, if
    // that one's address is blank, to CustomSender.
    void Receipt(bool value) { m_receipt = value; }
    bool Receipt() const { return m_receipt; }

    bool CheckMailAddr(const QString& MailAddr) const;

private:
    // Returns a second owner of the slot's object, so changes through it show in the message.
    template <class T> static std::shared_ptr<T> made(std::shared_ptr<T>& slot) {
        if (!slot)
            slot = std::make_shared<T>();
        return slot;
    }

    QString m_senderAddress;
    std::shared_ptr<Contact> m_customSender;
    std::shared_ptr<Contact> m_replyTo;
    std::shared_ptr<Contact> m_receiptReceiver;
    std::shared_ptr<Contacts> m_receivers;
    std::shared_ptr<Contacts> m_cc;
    std::shared_ptr<Contacts> m_bcc;
    std::shared_ptr<Qpx::Attachs> m_attachs;
    // When blank, MimeWriter writes a Date built from its own clock instead.
    QString m_dateTime;
    QString m_subject;
    QString m_content;
    QString m_charSet;
    enuMsgType m_msgType = enuMsgType(0);
    QString m_priority;
    bool m_receipt = false;
};

} // namespace Qpx
