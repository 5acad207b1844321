<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>ConfigCompareDialog</name>
    <message numerus="yes">
        <source>%n value(s) ticked to be written.</source>
        <translation>
            <numerusform>%n value ticked to be written.</numerusform>
            <numerusform>%n values ticked to be written.</numerusform>
        </translation>
    </message>
</context>
</TS>
