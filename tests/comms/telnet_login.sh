#!/bin/sh
# What the telnet server runs in place of a login: a banner, then one line
# read back. Nothing else is reachable through it.
printf 'READY\n'
IFS= read -r line
printf 'GOT:%s\n' "$line"
sleep 1
