# The two commands: `make run` and `make test`. Both install what is missing first
# (apt packages through tools/setup-debian.sh, npm packages through `npm ci`).
SHELL := /bin/bash
.PHONY: setup ui native test test-native test-ui test-e2e run bench clean

setup:
	bash tools/setup-debian.sh

ui/node_modules/.package-lock.json: ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund

ui: setup ui/node_modules/.package-lock.json
	cd ui && npm run build

native: setup ui
	cmake --preset default
	cmake --build --preset default

test: native
	$(MAKE) test-native test-ui test-e2e

test-native:
	ctest --preset default

test-ui:
	cd ui && npm test

tests/e2e/node_modules/.package-lock.json: tests/e2e/package-lock.json
	cd tests/e2e && npm ci --no-audit --no-fund

test-e2e: tests/e2e/node_modules/.package-lock.json
	bash tests/e2e/run.sh

run: native
	bash tools/run.sh

bench: native
	bash bench/run.sh

clean:
	rm -rf build ui/dist
