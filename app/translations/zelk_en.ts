<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<!-- English wording where a key names another system's parts: only those keys are listed. -->
<context>
    <name>Catalog</name>
    <message>
        <source>Follows macOS</source>
        <translation>Follows the system</translation>
    </message>
    <message>
        <source>Menu bar</source>
        <translation>System tray</translation>
    </message>
    <message>
        <source>Apple speech recognition, on this Mac. Nothing leaves it.</source>
        <translation>On-device speech recognition, on this computer. Nothing leaves it.</translation>
    </message>
    <message>
        <source>Zelk needs the microphone. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>Zelk needs the microphone. Check your sound settings.</translation>
    </message>
    <message>
        <source>Zelk needs Screen &amp; System Audio Recording to hear the call. Turn it on in System Settings, then open Zelk again.</source>
        <translation>Zelk can't hear the call's sound. Check your sound settings.</translation>
    </message>
    <message>
        <source>This Mac can't transcribe that language.</source>
        <translation>This computer can't transcribe that language.</translation>
    </message>
    <message>
        <source>%1 isn't installed on this Mac.</source>
        <translation>%1 isn't installed on this computer.</translation>
    </message>
    <message>
        <source>%1 isn't signed in. Run `%2` in Terminal, then come back.</source>
        <translation>%1 isn't signed in. Run `%2` in a terminal, then come back.</translation>
    </message>
    <message>
        <source>Uses the %1 account on this Mac. What you ask and the notes it reads go to %2.</source>
        <translation>Uses the %1 account on this computer. What you ask and the notes it reads go to %2.</translation>
    </message>
    <message>
        <source>Tell the people on the call that you're transcribing. Speech is turned into text on this Mac; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</source>
        <translation>Tell the people on the call that you're transcribing. Speech is turned into text on this computer; it only goes to your AI when you ask, turn on Suggest, or end the meeting.</translation>
    </message>
    <message>
        <source>Allow calendar access for Zelk in System Settings.</source>
        <translation>No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings.</translation>
    </message>
    <message>
        <source>Open System Settings</source>
        <translation>Open system settings</translation>
    </message>
    <message>
        <source>In the app's MCP settings, add a STDIO server with these values. It needs to run on this Mac.</source>
        <translation>In the app's MCP settings, add a STDIO server with these values. It needs to run on this computer.</translation>
    </message>
    <message>
        <source>See what's coming up and start listening from it. Zelk reads the Calendar app on this Mac.</source>
        <translation>See what's coming up and start listening from it. Zelk reads the calendar on this computer.</translation>
    </message>
    <message>
        <source>Calendar access is off. Turn it on in System Settings, under Privacy &amp; Security.</source>
        <translation>No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings.</translation>
    </message>
    <message>
        <source>Meetings need macOS 26 or later, which transcribes on the Mac.</source>
        <translation>Meetings need on-device speech recognition, which isn't installed on this computer.</translation>
    </message>
    <message>
        <source>On this Mac, saved as a note</source>
        <translation>On this computer, saved as a note</translation>
    </message>
    <message>
        <source>The password stays in this Mac's Keychain. You can revoke it at your provider at any time.</source>
        <translation>The password stays in this computer's keyring. You can revoke it at your provider at any time.</translation>
    </message>
    <message>
        <source>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this Mac.</source>
        <translation>Your notes will be sent to this repository, so make it a private one. Zelk uses the Git login already on this computer.</translation>
    </message>
    <message>
        <source>The vault moves from iCloud Drive to your Documents folder, on this Mac only. It stops reaching your iPhone and iPad.</source>
        <translation>The vault moves from iCloud Drive to your Documents folder, on this computer only. It stops reaching your iPhone and iPad.</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings, then try again.</source>
        <translation>Turn on iCloud Drive in system settings, then try again.</translation>
    </message>
    <message>
        <source>Only one can be on at a time. GitHub sync turns off and this Mac's Git history goes to the Trash. The copy on GitHub stays.</source>
        <translation>Only one can be on at a time. GitHub sync turns off and this computer's Git history goes to the Trash. The copy on GitHub stays.</translation>
    </message>
    <message>
        <source>Only you see this. Ask anything, or let %1 suggest things as the meeting goes.</source>
        <translation>Only you see this, unless you share this screen in the call. Ask anything, or let %1 suggest things as the meeting goes.</translation>
    </message>
    <message>
        <source>Zelk talks straight to your provider from this Mac. Your mail never passes through a server of ours.</source>
        <translation>Zelk talks straight to your provider from this computer. Your mail never passes through a server of ours.</translation>
    </message>
    <message>
        <source>Its mail and password leave this Mac. Nothing changes at your provider.</source>
        <translation>Its mail and password leave this computer. Nothing changes at your provider.</translation>
    </message>
    <message>
        <source>Chat uses the accounts already signed in on this Mac. What you ask and the notes it reads go to that provider.</source>
        <translation>Chat uses the accounts already signed in on this computer. What you ask and the notes it reads go to that provider.</translation>
    </message>
    <message>
        <source>Only on this Mac</source>
        <translation>Only on this computer</translation>
    </message>
    <message>
        <source>Turn on iCloud Drive in System Settings first.</source>
        <translation>Turn on iCloud Drive in system settings first.</translation>
    </message>
    <message>
        <source>History in a private repository, using this Mac's Git login.</source>
        <translation>History in a private repository, using this computer's Git login.</translation>
    </message>
    <message>
        <source>Install Claude Desktop or Claude Code, then connect again.</source>
        <translation>Install Claude Code, then connect again.</translation>
    </message>
</context>
</TS>
