# shellcheck shell=bash
# Reads a prefix's registry as Wine keeps it on disk, sourced by the parts that
# check what a program left there. Wine writes the files when the prefix's
# server stops (stop_prefix).
#
# user.reg and system.reg hold a key as the section "[Software\\Key\\Sub]", then
# lines "name"="value" ("@"="value" for the default value), with "\\" for a
# backslash and "\xHHHH" for a character beyond ASCII (in key names as well).

wine_escape() { # text -> Wine's spelling
  local text=$1 out="" ch i
  for ((i = 0; i < ${#text}; i++)); do
    ch=${text:i:1}
    case $ch in
      \\) out+='\\' ;;
      [[:print:]])
        if [ "$(printf '%d' "'$ch")" -lt 128 ]; then out+=$ch; else out+=$(printf '\\x%x' "'$ch"); fi
        ;;
      *) out+=$(printf '\\x%x' "'$ch") ;;
    esac
  done
  printf '%s' "$out"
}

# Whether the file has the key (its section), with or without values.
registry_has_key() { # file key
  grep -qiF "[$(wine_escape "$2")]" "$1"
}

# A string value of the key; status 1 when the key or the value is missing.
# The name "@" reads the key's default value.
registry_value() { # file key name
  local section value name
  section=$(wine_escape "$2")
  if [ "$3" = @ ]; then name='@='; else name="\"$(wine_escape "$3")\"="; fi
  # Through the environment: awk -v would read the backslashes as escapes.
  value=$(SECTION="[${section,,}]" NAME="$name" awk '
    BEGIN { section = ENVIRON["SECTION"]; name = ENVIRON["NAME"] }
    index(tolower($0), section) == 1 { inside = 1; next }
    inside && /^\[/ { exit }
    inside && index($0, name) == 1 { print substr($0, length(name) + 1); exit }
  ' "$1")
  [ -n "$value" ] || return 1
  value=${value#str(2):} # an expandable string
  value=${value#\"}
  value=${value%\"}
  value=${value//\\\\/$'\001'} # an escaped backslash, kept apart from "\x"
  value=${value//\\\"/\"}
  value=${value//\\x/\\u}
  value=${value//$'\001'/\\\\}
  printf '%b' "$value"
}

# The keys below `parent` that hold the string value name=value, one a line, in
# Wine's spelling (as registry_value takes them once unescaped: ASCII names only).
registry_keys_with() { # file parent name value
  local parent value
  parent=$(wine_escape "$2")
  value="\"$(wine_escape "$3")\"=\"$(wine_escape "$4")\""
  PARENT="[${parent,,}\\\\" VALUE="$value" awk '
    BEGIN { parent = ENVIRON["PARENT"]; value = ENVIRON["VALUE"] }
    /^\[/ { key = ""; if (index(tolower($0), parent) == 1) { key = substr($0, 2); sub(/\] [0-9]*$/, "", key) } next }
    key != "" && $0 == value { gsub(/\\\\/, "\\", key); print key; key = "" }
  ' "$1"
}
