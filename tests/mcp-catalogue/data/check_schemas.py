# Checks every tool's input schema with an independent JSON Schema implementation: each must be
# a valid schema under drafts 7 and 2020-12, and must accept and refuse the arguments it should.
import json
import sys

import jsonschema

tools = json.load(open(sys.argv[1], encoding="utf-8"))

SAMPLES = {"string": "x", "integer": 3, "number": 1.5, "boolean": True, "array": [], "object": {}}
WRONG = {"string": 3, "integer": 1.5, "number": "1", "boolean": "true", "array": {}, "object": []}

failures = []
for tool in tools:
    schema = tool["inputSchema"]
    for validator in (jsonschema.Draft7Validator, jsonschema.Draft202012Validator):
        try:
            validator.check_schema(schema)
        except jsonschema.SchemaError as error:
            failures.append(f"{tool['name']}: {validator.__name__}: {error.message}")
            continue
        check = validator(schema)
        properties = schema["properties"]
        required = schema["required"]
        minimal = {}
        for name in required:
            argument = properties[name]
            minimal[name] = argument["enum"][0] if "enum" in argument else SAMPLES[argument["type"]]
        if not check.is_valid(minimal):
            failures.append(f"{tool['name']}: refuses its minimal arguments {minimal}")
        for name in required:
            partial = {k: v for k, v in minimal.items() if k != name}
            if check.is_valid(partial):
                failures.append(f"{tool['name']}: accepts a call without {name}")
        for name, argument in properties.items():
            wrong = dict(minimal)
            wrong[name] = WRONG[argument["type"]]
            if check.is_valid(wrong):
                failures.append(f"{tool['name']}: accepts {name} of the wrong type")
            if "enum" in argument:
                wrong[name] = "not one of them"
                if check.is_valid(wrong):
                    failures.append(f"{tool['name']}: accepts {name} outside its enum")

for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
print(f"{len(tools)} tools checked")
