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
</context>
</TS>
