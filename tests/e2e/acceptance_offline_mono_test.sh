#!/usr/bin/env bash
# Acceptance, off-line, in monochrome (--mono): the road of acceptance_offline_test.sh with the
# mono colours of every role, leaving the program with "b".
ACCEPTANCE_MONITORS=Mono
source "$(dirname "$0")/acceptance_offline_test.sh"
