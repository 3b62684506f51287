# The references for the one-by-one merge, shared by compare.py and send_compare.py, with
# messages of the shape ours sends. First a plain smtplib loop: one connection, AUTH LOGIN once,
# sendmail per recipient.
SMTPLIB_MERGE = r"""
import smtplib, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")  # no DNS look-up
s.ehlo()
s.user, s.password = "user", "secret"
s.auth("LOGIN", s.auth_login, initial_response_ok=False)
for i in range(count):
    body = ("From: Me <me@example.org>\r\nTo: Reader %d <reader%d@example.org>\r\n"
            "Subject: Hello Reader %d\r\nX-Priority: 3\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "Dear Reader,\r\nthe monthly news.\r\n" % (i, i, i)).encode()
    s.sendmail("me@example.org", ["reader%d@example.org" % i], body)
s.quit()
"""

# The same shape as ours: a connection, EHLO and AUTH LOGIN for each message, as a one-by-one
# run and other merge tools send.
SMTPLIB_MERGE_EACH = r"""
import smtplib, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
for i in range(count):
    s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")  # no DNS look-up
    s.ehlo()
    s.user, s.password = "user", "secret"
    s.auth("LOGIN", s.auth_login, initial_response_ok=False)
    body = ("From: Me <me@example.org>\r\nTo: Reader %d <reader%d@example.org>\r\n"
            "Subject: Hello Reader %d\r\nX-Priority: 3\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n\r\n"
            "Dear Reader,\r\nthe monthly news.\r\n" % (i, i, i)).encode()
    s.sendmail("me@example.org", ["reader%d@example.org" % i], body)
    s.quit()
"""
