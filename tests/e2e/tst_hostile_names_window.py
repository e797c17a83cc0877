"""Names from the network are plain text on screen, end to end across two test hosts: a raw
sender on one host asks the window on the other with hostile sender and file names (markup that
would fetch a picture from the sender's own web server, links, bold text, a right-to-left
override, a line break, a paragraph separator). The request dialog, the Receive screen's result
rows and the Home list show them as escaped plain text, read back through the accessibility
tree, and the web server on the sending host never hears a request."""

import os
import subprocess
import sys
import threading

from desktop import App, Desktop, new_home, wait_for
from test_hosts import SKIPPED, TestHosts, skip_reason

TRACKER = "http://10.213.7.2:8000/track.png"

# Sender name, file name, and what the screens show of each: the dialog's sender (escaped) and
# the stored file's path inside the received-files folder (each part between "/" cleaned by the
# receiver, empty parts dropped).
CASES = [
    (f'<img src="{TRACKER}" width=300 height=200>', f'<img src="{TRACKER}" width=300 height=200>',
     f'<img src="{TRACKER}" width=300 height=200>',
     "_img src=_http_/10.213.7.2_8000/track.png_ width=300 height=200_"),
    ("<b>bold</b>", "<b>bold</b>.txt", "<b>bold</b>", "_b_bold_/b_.txt"),
    ("<a href=file:///etc/passwd>x</a>", "<a href=file:///etc/passwd>x</a>.pdf",
     "<a href=file:///etc/passwd>x</a>", "_a href=file_/etc/passwd_x_/a_.pdf"),
    ("Eve\u202etxt.exe", "invoice\u202etxt.exe", "Eve\\u202Etxt.exe", "invoice_txt.exe"),
    ("two\nlines", "line1\nline2.txt", "two\\x0Alines", "line1_line2.txt"),
    ("report.pdf\u2028.exe", "report.pdf\u2028.exe", "report.pdf\\u2028.exe", "report.pdf_.exe"),
]

# One request of the handshake form, then the file once accepted; prints the answers.
SENDER = r"""
import socket, struct, sys
sender, name, index, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
header = f"{sender}|B:hostile|C:{count}|I:{index}".encode()
with socket.create_connection(("10.213.7.1", 8888), timeout=60) as s:
    s.sendall(struct.pack(">iii", 0x7FFFFFFF, 1, len(header)) + header)
    answer = s.recv(1)
    print("answer", answer.hex(), flush=True)
    if answer == b"\x01":
        data = b"x" * 100
        encoded = name.encode()
        s.sendall(struct.pack(">i", len(encoded)) + encoded + struct.pack(">q", len(data)) + data)
        print("confirmed", s.recv(1).hex(), flush=True)
"""


def main(app_binary, cli_binary):
    if skip_reason():
        return SKIPPED

    home = new_home()
    with TestHosts(2) as hosts, Desktop() as desktop, \
            App(app_binary, home,
                on_host=lambda argv: hosts.command(1, argv, "Window Host")) as app:
        web_log = open(os.path.join(home, "web.log"), "w+")
        web = subprocess.Popen(
            hosts.command(2, ["/usr/bin/python3", "-m", "http.server", "8000",
                              "--bind", hosts.address(2)]),
            stdout=web_log, stderr=subprocess.STDOUT, cwd=home)
        try:
            app.start()
            for index, (sender, name, shown_sender, stored) in enumerate(CASES, start=1):
                said = []
                peer = subprocess.Popen(
                    hosts.command(2, ["/usr/bin/python3", "-c", SENDER, sender, name,
                                      str(index), str(len(CASES))]),
                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
                reader = threading.Thread(target=lambda: said.extend(peer.stdout), daemon=True)
                reader.start()
                app.wait_for_control("Connection Request", roles=("dialog",))
                # Names past 64 characters end in an ellipsis in the dialog.
                bounded = shown_sender if len(shown_sender) <= 64 else shown_sender[:63] + "\u2026"
                message = f"{bounded} wants to send files to you. Do you want to accept?"
                wait_for(f"the request of {shown_sender!r}",
                         lambda: app.find(app.find(app.application(), "Connection Request",
                                                   ("dialog",)), message, ("label",)))
                app.accept_request(desktop)
                assert peer.wait(timeout=30) == 0, f"the sender failed: {said}"
                reader.join(timeout=10)
                assert "".join(said).split() == ["answer", "01", "confirmed", "01"], said
                app.wait_until_gone(message, roles=("label",))

            app.wait_for_control(f"{len(CASES)} Files Received!", roles=("label",))
            for _, _, _, stored in CASES:
                app.wait_for_control(f"Open {stored}", roles=("push button",))
                path = os.path.join(home, "Downloads", "ShareFiles", stored)
                assert os.path.isfile(path), f"{stored!r} was not stored"
            desktop.keep_in_gallery("receive-e2e-hostile-names", app)

            app.click(desktop, "Back", roles=("push button",))
            app.wait_until_gone(f"{len(CASES)} Files Received!", roles=("label",))
            # Newest first; the three newest fit on the screen without scrolling.
            for _, _, _, stored in reversed(CASES[-3:]):
                app.wait_for_control(stored, roles=("list item",))
            desktop.keep_in_gallery("home-e2e-hostile-names", app)
        finally:
            web.terminate()
            web.wait(timeout=10)
        web_log.seek(0)
        heard = web_log.read()
        assert "GET" not in heard and "HTTP/1" not in heard, f"the web server heard: {heard}"
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
