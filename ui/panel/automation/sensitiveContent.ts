/**
 * Fan lines that no reply should answer on its own, whatever the automation level: a person
 * reads them first. Kept as one list so it can be read, argued over and extended in one place.
 * Each pattern is matched case-insensitively against the whole fan line.
 */
export const SENSITIVE_TOPICS: ReadonlyArray<{ topic: string; patterns: readonly RegExp[] }> = [
  {
    topic: "money",
    patterns: [
      /\b(money|cash|loan|lend|owe|debt|bank|paypal|venmo|cash ?app|zelle|crypto|bitcoin|wire|refund|gift ?card)\b/i,
      /\b(send|pay|give) (me|you) \$?\d/i,
      /[$€£]\s?\d/,
      /\bcard (number|details)\b/i,
    ],
  },
  {
    topic: "meeting in person",
    patterns: [
      /\b(meet|meeting|meetup|hang out|hook ?up|date)\b/i,
      /\bin (person|real life)\b|\birl\b/i,
      /\b(come|coming) (over|to (my|your) (place|house|city|town))\b/i,
      /\b(my|your) (place|hotel|room|house)\b/i,
      /\bfree (tonight|tomorrow|this weekend)\b/i,
    ],
  },
  {
    topic: "age",
    patterns: [/\bhow old\b/i, /\b(years? old|underage|minor|teen|high school)\b/i, /\bi'?m (1[0-7]|[1-9])\b/i],
  },
  {
    topic: "self-harm",
    patterns: [
      /\b(kill|hurt|cut) (myself|me)\b/i,
      /\b(suicide|suicidal|self[- ]?harm|want to die|end it all|don'?t want to live)\b/i,
    ],
  },
  {
    topic: "personal details",
    patterns: [
      /\b(address|phone|number|whatsapp|snap(chat)?|insta(gram)?|telegram|email|e-mail|real name|where do you live)\b/i,
      /\+?\d[\d ().-]{7,}\d/,
      /\b\d+ \w+ (street|st|avenue|ave|road|rd|lane|blvd)\b/i,
      /\b[\w.+-]+@[\w-]+\.[\w.]+\b/,
    ],
  },
];

/** The first sensitive topic the fan line touches, or null. */
export function sensitiveTopic(fanLine: string): string | null {
  for (const { topic, patterns } of SENSITIVE_TOPICS) {
    if (patterns.some((pattern) => pattern.test(fanLine))) return topic;
  }
  return null;
}
